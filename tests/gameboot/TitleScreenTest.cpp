// The sample game's title screen through the whole engine: a picture
// background, the title and two buttons in widgets; "About" opens the
// engine's message box, which holds every click until its "OK" closes it,
// and "Quit" ends the game.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "base/ScanCodes.h"
#include "display/DirectDrawWindow.h"
#include "display/InputDispatch.h"
#include "scene/Interface.h"
#include "scene/Item.h"
#include "scene/ButtonItem.h"
#include "scene/MsgBox.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "tests/gameboot/HeadlessGame.h"
#include "text/TextManager.h"

namespace gameboot {
namespace {

constexpr int kLeftButton = 0;

class TitleScreen : public SampleGame {
 protected:
  void SetUp() override {
    SampleGame::SetUp();
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    RunFrames(2);  // the window is active, the profile's display applied
    FinishTransition();  // item events are held while the title dissolves in
  }

  CInterface& Title() const { return *Game().GetMainInterface(); }

  // The centre of a widget in screen pixels; `parent` placed it.
  CPoint Centre(CWidgetContainer& parent, const char* name) const {
    CWidget* widget = parent.FindByName(name);
    EXPECT_NE(widget, nullptr) << name;
    if (widget == nullptr) return CPoint{0, 0};
    parent.PlaceChild(widget);
    const bool scaled = widget->IsResizable();
    const float width = widget->GetWidth() * (scaled ? parent.GetWidth() : 1.0f);
    const float height = widget->GetHeight() * (scaled ? parent.GetHeight() : 1.0f);
    return CPoint{int((widget->GetPlacedX() + width / 2) * Game().GetScreenWidth()),
                  int((widget->GetPlacedY() + height / 2) * Game().GetScreenHeight())};
  }
  void ClickAt(const CPoint& point) {
    MousePosition = point;
    RunFrames(1);
    m_input->PushButton(kLeftButton, true);
    RunFrames(kClickHoldFrames);
    m_input->PushButton(kLeftButton, false);
    RunFrames(2);
  }
  uint32_t Pixel(const CPoint& point) const {
    CSurface& back = CDirectDrawWindow::BackSurface;
    CSurfaceLock lock(back, SURFACE_LOCK_READ);
    uint32_t value = 0;
    std::memcpy(&value, back.Row(point.y) + point.x * back.BytesPerPixel(), size_t(back.BytesPerPixel()));
    return value & (back.format.redMask | back.format.greenMask | back.format.blueMask);
  }
};

TEST_F(TitleScreen, ShowsAPictureTheTitleAndTwoButtonsInWidgets) {
  CWidgetContainer* root = Title().GetRoot();
  ASSERT_NE(root, nullptr);
  for (const char* name : {"Background", "Title", "About", "Quit"}) {
    const CWidget* widget = root->FindByName(name);
    ASSERT_NE(widget, nullptr) << name;
    ASSERT_NE(widget->GetItem(), nullptr) << name << " holds its item";
  }
  EXPECT_EQ(root->FindByName("Background")->GetItem()->GetKind(), kItemJpeg);
  EXPECT_EQ(root->FindByName("Title")->GetItem()->GetKind(), kItemText);
  // A button placed by its picture, so that its caption stays on it at every screen size.
  EXPECT_EQ(root->FindByName("About")->GetItem()->GetKind(), kItemButton2);
  EXPECT_NE(Pixel(CPoint{5, 5}), Pixel(CPoint{5, Game().GetScreenHeight() - 5}))
      << "the sky and the hills of the background picture";
  EXPECT_FALSE(Logged("Missing"));
}

TEST_F(TitleScreen, AboutOpensAModalMessageBoxThatItsOkCloses) {
  const CPoint about = Centre(*Title().GetRoot(), "About");
  const CPoint quit = Centre(*Title().GetRoot(), "Quit");
  ClickAt(about);
  ASSERT_TRUE(Title().IsMessageBoxOpen());
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'about'");
  CWidgetContainer* box = CMsgBox::GetBox();
  ASSERT_NE(box, nullptr);
  EXPECT_NE(CMsgBox::GetButtonItem(1), nullptr) << "one button, OK";
  EXPECT_EQ(CMsgBox::GetButtonItem(2), nullptr);
  const CPoint inside{Game().GetScreenWidth() / 2 - 135, Game().GetScreenHeight() / 2};
  const uint32_t boxFill = 0xFFF0E8D2;
  CSurface& back = CDirectDrawWindow::BackSurface;
  EXPECT_EQ(Pixel(inside), ColorToPixel(back.format, &boxFill) & (back.format.redMask | back.format.greenMask |
                                                                  back.format.blueMask))
      << "the box's frame is drawn in the middle of the screen";

  ClickAt(quit);
  EXPECT_FALSE(Exited()) << "the box holds every click outside it";
  EXPECT_TRUE(Title().IsMessageBoxOpen());

  ClickAt(Centre(*box, "MsgBox_Button1"));
  EXPECT_FALSE(Title().IsMessageBoxOpen()) << "OK closes the box";
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'title'");
  EXPECT_FALSE(Exited());

  ClickAt(quit);
  ASSERT_TRUE(Exited()) << "Quit ends the game";
  EXPECT_EQ(*ExitCode(), 0);
}

// Escape over the About box opens the pause page over it; the box's OK and
// then Resume go back to a title that answers its keys.
TEST_F(TitleScreen, TheTitleAnswersAfterTheAboutBoxClosedUnderThePausePage) {
  ClickAt(Centre(*Title().GetRoot(), "About"));
  ASSERT_TRUE(Title().IsMessageBoxOpen());
  PressKey(kScanEscape);
  RunFrames(2);
  ReleaseKey(kScanEscape);
  RunFrames(2);
  ASSERT_TRUE(Game().IsMenuMode()) << "the pause page";
  ClickAt(Centre(*CMsgBox::GetBox(), "MsgBox_Button1"));
  ASSERT_FALSE(Title().IsMessageBoxOpen()) << "OK closes the box";
  // The pause page's Resume: 240 x 50 pixels, centred, at 0.6 of the height.
  ClickAt(CPoint{Game().GetScreenWidth() / 2, int(0.6 * Game().GetScreenHeight()) + 25});
  ASSERT_FALSE(Game().IsMenuMode()) << "Resume";
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'title'");
  PressKey(kScanReturn);
  RunFrames(2);
  ReleaseKey(kScanReturn);
  RunFrames(4);
  FinishTransition();
  EXPECT_EQ(CurrentScene(), "Hall") << "Return enters the house";
}

}  // namespace
}  // namespace gameboot

namespace gameboot {
namespace {

TEST_F(TitleScreen, AButtonsHintShowsBesideTheCursorAfterItRestsASecond) {
  CWidgetContainer* root = Title().GetRoot();
  const CPoint quit = Centre(*root, "Quit");
  EXPECT_EQ(root->FindByName("Quit")->GetText(), "Leave the game");
  MousePosition = quit;
  RunFrames(2);
  const CPoint below{quit.x + 12, quit.y + 24};
  const uint32_t before = Pixel(below);
  RunFrames(50);
  EXPECT_FALSE(Title().IsHintDue()) << "not yet a second";
  EXPECT_EQ(Pixel(below), before);
  RunFrames(20);
  EXPECT_TRUE(Title().IsHintDue());
  EXPECT_NE(Pixel(below), before) << "the hint's box under the cursor";
  MousePosition = CPoint{5, 5};
  RunFrames(2);
  EXPECT_FALSE(Title().IsHintDue()) << "the background has no hint";
  EXPECT_EQ(Pixel(below), before);
}

}  // namespace
}  // namespace gameboot

namespace gameboot {
namespace {

// A player's quick click is pressed and released between two frames.
TEST_F(TitleScreen, AClickBetweenTwoFramesOpensTheAboutBox) {
  MousePosition = Centre(*Title().GetRoot(), "About");
  RunFrames(1);
  m_input->PushButton(kLeftButton, true);
  m_input->PushButton(kLeftButton, false);
  RunFrames(3);
  EXPECT_TRUE(Title().IsMessageBoxOpen());
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'about'");
}

TEST_F(TitleScreen, EnteringTheHouseHidesTheTitleAndItsButtonsStopAnswering) {
  const CPoint quit = Centre(*Title().GetRoot(), "Quit");
  PressKey(kScanReturn);
  RunFrames(1);
  ReleaseKey(kScanReturn);
  RunFrames(4);
  ASSERT_EQ(CurrentScene(), "Hall");
  for (const char* name : {"Background", "Title", "About", "Quit"}) {
    const CWidget* widget = Title().GetRoot()->FindByName(name);
    EXPECT_FALSE(widget->IsVisible()) << name;
    EXPECT_FALSE(widget->IsEnabled()) << name;
  }
  ClickAt(quit);
  EXPECT_FALSE(Exited()) << "the hidden Quit button is not under the mouse";
}

// A profile chosen after the start brings the screen size it was last
// played at: when config.ini names another, the title is built at
// config.ini's size and the display is then reset to the profile's. Each
// size, either way: the buttons' captions, fitted again to their texts, show
// whole in the middle of their pictures, and the buttons' widgets take the
// clicks over the whole pictures.
class TitleAtAnotherSize : public SampleGame, public ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(TitleAtAnotherSize, ItsCaptionsShowWholeOnTheirButtons) {
  const auto [configured, played] = GetParam();
  WriteConfig("bIntro=0\nbScreenResolution=" + std::to_string(configured) + "\n");
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  Game().SetProfileVar("Profile1", "nResolution", std::to_string(played));
  Game().Command("SetProfile", "Profile1");
  RunFrames(2);
  FinishTransition();
  const int widths[] = {640, 800, 1024};
  ASSERT_EQ(Game().GetScreenWidth(), widths[played]) << "the profile's size";
  const float pixel = 1.0f / float(Game().GetScreenWidth());
  for (const char* name : {"About", "Quit"}) {
    CWidget* widget = Game().GetMainInterface()->GetRoot()->FindByName(name);
    ASSERT_NE(widget, nullptr) << name;
    auto* button = dynamic_cast<CButtonItem2*>(widget->GetItem());
    ASSERT_NE(button, nullptr) << name;
    const CTxtItem* caption = button->GetTxtItem();
    CTxtItem text;
    ASSERT_TRUE(text.Create("Measure", caption->GetText(), caption->GetFont(), nullptr, 0, 0, HA_LEFT, VA_TOP, -1, -1));
    EXPECT_NEAR(caption->GetWidth(), text.GetWidth(), 0.5f * pixel) << name << ": the caption as wide as its text";
    EXPECT_NEAR(caption->GetX() + caption->GetWidth() / 2, button->GetSprItem()->GetX(), 1.5f * pixel)
        << name << ": in the middle of the picture";
    SprZone drawn{};
    ASSERT_TRUE(button->GetSprItem()->GetFrameRect(drawn));
    EXPECT_NEAR(widget->GetX(), float(drawn.x) * pixel, 1.5f * pixel) << name << ": the widget over the picture";
    EXPECT_NEAR(widget->GetWidth(), float(drawn.width) * pixel, 1.5f * pixel) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TitleAtAnotherSize,
                         ::testing::Values(std::pair{2, 0}, std::pair{0, 2}, std::pair{1, 2}, std::pair{1, 1}));

}  // namespace
}  // namespace gameboot
