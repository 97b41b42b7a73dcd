// The widget classes of the game's interfaces that its screens do not build
// themselves, on a booted game with a text table, pictures and sprites of
// the test's own: the text log, the text-and-picture panel and the pausable
// widget.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/PausableWidget.h"
#include "game/TextLogWidget.h"
#include "game/TextPictureWidget.h"
#include "platform/sprite/SpriteWriter.h"
#include "scene/JpegItem.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "tests/JpegMaker.h"
#include "tests/gameboot/ItemEventGame.h"

namespace gameboot {
namespace {

constexpr float kEps = 1e-6f;
const std::string kLongText(300, 'x');

std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A sprite of `frames` solid 20 x 10 frames.
std::string Sprite(int frames) {
  std::vector<plat::SpriteFrame> list(static_cast<size_t>(frames));
  for (plat::SpriteFrame& frame : list) {
    frame.image.width = 20;
    frame.image.height = 10;
    frame.image.pixels.assign(200, 0xFF808080);
  }
  std::vector<uint8_t> file;
  std::string error;
  EXPECT_TRUE(plat::WriteSpriteFile(list, file, error)) << error;
  return Bytes(file);
}

std::string Picture(int width, int height) {
  return Bytes(MakeJpeg(width, height, [&](int x, int y) { return Quadrants(x, y, width, height); }));
}

// A sprite item that writes down the frame it showed at each paint.
class FrameRecorder : public CSprItem {
 public:
  void OnPaint() override { painted.push_back(GetFrame()); }
  std::vector<int> painted;
};

class InterfaceWidgets : public ItemEventGame {
 protected:
  void SetUp() override {
    ItemEventGame::SetUp();
    AddGameFile("Scp\\Global.scp", "GAME_STATE = 'started'\n");
    AddGameFile("Scp\\Interface.scp", kEventScript);
    AddGameFile("Txt\\TW9.bin", TextTable({{20, "One"}, {21, "Two"}, {22, kLongText}}));
    AddGameFile("Jpg\\Small.jpg", Picture(80, 60));
    AddGameFile("Jpg\\Wide.jpg", Picture(400, 300));
    for (int frames : {3, 4, 5}) AddGameFile("Spr\\Frames" + std::to_string(frames) + ".spr", Sprite(frames));
    BuildDataFolder();
    // 800 x 600.
    WriteConfig("bScreenResolution=1\n");
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
  }
};

// Each append puts its text on a line of its own, after a blank line when
// asked; the item shows the log at its fitted height; a cleared log starts
// again while the item keeps its text; the log stops at 511 bytes.
TEST_F(InterfaceWidgets, ATextLogAppendsItsTextsLineByLine) {
  CTextLogWidget log("Log", 0.1f, 0.2f, 0.5f, 0.3f, 0, CWidget::kNoText, true, false);
  CTxtItem* item = log.GetTextItem();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetName(), "Text");
  EXPECT_EQ(item->GetFont(), 1);
  EXPECT_EQ(item->colour, 0xFF000000u);
  EXPECT_EQ(item->GetHAlign(), 4);
  EXPECT_EQ(item->GetVAlign(), 0);
  EXPECT_FLOAT_EQ(item->GetWidth(), 0.5f);
  EXPECT_FLOAT_EQ(item->GetHeight(), 0.3f);
  EXPECT_STREQ(item->GetText(), " ") << "created empty";

  enum Action { kAppend, kAppendAfterBlank, kClear };
  struct Step {
    Action action;
    int textId;
    std::string log;
    std::string shown;  // the item's text
  };
  const std::string full = ("One\r\n\r\n" + kLongText + "\r\n" + kLongText).substr(0, CTextLogWidget::kCapacity);
  const Step steps[] = {
      {kAppend, 20, "One\r\n", "One\r\n"},
      {kAppendAfterBlank, 21, "One\r\n\r\nTwo\r\n", "One\r\n\r\nTwo\r\n"},
      {kAppend, 99, "One\r\n\r\nTwo\r\n\r\n", "One\r\n\r\nTwo\r\n\r\n"},
      {kClear, 0, "", "One\r\n\r\nTwo\r\n\r\n"},
      {kAppend, 20, "One\r\n", "One\r\n"},
      {kAppendAfterBlank, 22, "One\r\n\r\n" + kLongText + "\r\n", "One\r\n\r\n" + kLongText + "\r\n"},
      {kAppend, 22, full, full},
      {kAppend, 21, full, full},
  };
  float lastHeight = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.log);
    if (step.action == kClear) {
      log.Clear();
    } else {
      log.AppendTextId(step.textId, step.action == kAppendAfterBlank);
      EXPECT_GT(item->GetHeight(), 0.0f);
      if (step.log.size() > 5) EXPECT_GE(item->GetHeight(), lastHeight) << "a longer log is no lower";
      lastHeight = item->GetHeight();
    }
    EXPECT_EQ(log.GetLog(), step.log);
    EXPECT_EQ(std::string(item->GetText()), step.shown);
  }
  ASSERT_EQ(full.size(), 511u);

  CTextLogWidget lines("Lines", 0, 0, 0.5f, 0.5f, 0, CWidget::kNoText, true, false);
  lines.AppendTextId(20, false);
  const float one = lines.GetTextItem()->GetHeight();
  lines.AppendTextId(21, true);
  EXPECT_GT(lines.GetTextItem()->GetHeight(), one) << "the item's height follows its lines";
  lines.Update(5000);
  EXPECT_EQ(lines.GetTextItem()->GetLastUpdateTime(), -1) << "nothing to update";
}

// The panel stacks a text log and a picture; a picture set lays them side by
// side at the panel's height, spread across its width when they fit in it.
TEST_F(InterfaceWidgets, ATextAndPicturePanelPutsThePictureBesideTheText) {
  struct Case {
    const char* file;
    bool loaded;
    float pictureWidth;  // the picture's part: twice the picture's width
    float textX, pictureX;
  };
  const Case cases[] = {
      // 80 x 60 on 800 x 600: parts of 0.65 and 0.2 leave three gaps of 0.05.
      {"Jpg\\Small.jpg", true, 0.2f, 0.05f, 0.75f},
      // Too wide to spread: the parts stay at the left.
      {"Jpg\\Wide.jpg", true, 1.0f, 0.0f, 0.0f},
      {"Jpg\\None.jpg", false, 0.0f, 0.35f / 3, 0.35f / 3 * 2 + 0.65f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CTextPictureWidget panel("Panel", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
    CTextLogWidget* text = panel.GetTextPart();
    CWidget* picture = panel.GetPicturePart();
    ASSERT_EQ(panel.GetChildren().size(), 2u);
    EXPECT_EQ(panel.GetChildren()[0], text);
    EXPECT_EQ(panel.GetChildren()[1], picture);
    EXPECT_EQ(panel.FindByName("WText"), text);
    EXPECT_EQ(panel.FindByName("WPicture"), picture);
    EXPECT_EQ(text->GetLayoutMode(), 8);
    EXPECT_EQ(picture->GetLayoutMode(), 0);
    EXPECT_TRUE(text->IsResizable());
    EXPECT_TRUE(picture->IsResizable());
    EXPECT_EQ(picture->GetAlignment(), 1);
    ASSERT_NE(panel.GetPicture(), nullptr);

    EXPECT_EQ(panel.SetPicture(c.file), c.loaded);
    if (c.loaded) EXPECT_EQ(panel.GetPicture()->GetName(), "Picture");
    EXPECT_NEAR(picture->GetWidth(), c.pictureWidth, kEps);
    EXPECT_FLOAT_EQ(picture->GetHeight(), 1.0f);
    EXPECT_FLOAT_EQ(text->GetWidth(), 0.65f);
    EXPECT_FLOAT_EQ(text->GetHeight(), 1.0f) << "the parts take equal heights";
    EXPECT_NEAR(text->GetX(), c.textX, kEps);
    EXPECT_NEAR(picture->GetX(), c.pictureX, kEps);
    EXPECT_EQ(text->GetTextItem()->GetHAlign(), 4);
    EXPECT_EQ(text->GetTextItem()->GetVAlign(), 2) << "the text centred beside the picture";
    // The part's new size is its picture's too: the picture lies at its corner.
    panel.Draw();
    EXPECT_NEAR(panel.GetPicture()->GetX(), c.pictureX, kEps);
    EXPECT_FLOAT_EQ(panel.GetPicture()->GetY(), 0.0f);
  }
}

// Paused, the widget's sprite stands still and shows its fourth frame when it
// has one, and has its own frame back after the draw; active, it animates
// and shows its own frame. The widget never deletes the sprite.
TEST_F(InterfaceWidgets, APausableWidgetStopsItsSpriteOnItsFourthFrame) {
  struct Case {
    int frames;
    bool active;
    int shown;
    const char* why;
  };
  const Case cases[] = {
      {5, false, 3, "paused: the fourth frame"},
      {4, false, 3, "paused with four frames: the last"},
      {3, false, 1, "paused without a fourth frame: its own"},
      {5, true, 1, "active: its own frame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    auto sprite = std::make_unique<FrameRecorder>();
    ASSERT_TRUE(sprite->Create("Anim", "Spr\\Frames" + std::to_string(c.frames) + ".spr", 100, 0, 0, 1024, 768,
                               false, false));
    sprite->SetFrame(1);
    {
      CPausableWidget widget("Pause", 0.2f, 0.2f, 0.3f, 0.3f, 0, CWidget::kNoText, true, false);
      widget.SetItem(sprite.get());
      widget.SetActive(c.active);
      widget.Draw();
      ASSERT_EQ(sprite->painted.size(), 1u);
      EXPECT_EQ(sprite->painted[0], c.shown);
      EXPECT_EQ(sprite->GetFrame(), 1) << "its own frame back";

      // A tenth of a second is one frame of the sprite's.
      widget.Update(1000);
      widget.Update(1100);
      widget.Update(1200);
      EXPECT_EQ(sprite->GetLastUpdateTime(), c.active ? 1200 : -1);
      if (!c.active) EXPECT_EQ(sprite->GetFrame(), 1) << "paused, it stands still";
    }
    EXPECT_EQ(sprite->GetFrameCount(), c.frames) << "the widget left the sprite alive";
  }
}

}  // namespace
}  // namespace gameboot
