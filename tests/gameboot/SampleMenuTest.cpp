#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/Comics.h"
#include "game/Credits.h"
#include "game/Journal.h"
#include "game/Menus.h"
#include "scene/ButtonItem.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "text/TextManager.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

// The sample game's own menu (M on the title and in the house), its
// journal (J in the house) and its comic and credits.
class SampleMenu : public SampleHouse {
 protected:
  void TearDown() override {
    Journal().Clear();
    SampleHouse::TearDown();
  }
  void Tap(uint8_t key) {
    PressKey(key);
    RunFrames(1);
    ReleaseKey(key);
    RunFrames(2);
    FinishTransition();
  }
  // The middle of the menu button at thousandths y.
  void ClickButton(int y) {
    MoveMouseTo(CPoint(Game().GetScreenWidth() / 2, y * Game().GetScreenHeight() / 1000 + 27));
    Click();
    RunFrames(60);
    FinishTransition();
    WaitUntilTheMenuIsReady();
  }
  // A menu takes keys and clicks once its opening is over: the frame that
  // ends it depends on when its start was queued, so the tests wait for it.
  void WaitUntilTheMenuIsReady() {
    for (int frame = 0; frame < 120 && !Exited(); ++frame) {
      const auto* menu = dynamic_cast<CMenuInterface*>(Game().GetCurInterface());
      if (menu == nullptr || menu->IsReady()) return;
      RunFrames(1);
    }
  }
  // Pixels that are not black in a 40-pixel square of the presented frame
  // around the fractions (x, y) of the screen.
  int LitPixelsAround(float x, float y) const {
    const auto& frame = m_display->LastFrame();
    const int cx = int(x * float(frame.width)), cy = int(y * float(frame.height));
    int lit = 0;
    for (int py = std::max(0, cy - 20); py < std::min(int(frame.height), cy + 20); ++py) {
      for (int px = std::max(0, cx - 20); px < std::min(int(frame.width), cx + 20); ++px) {
        lit += (frame.pixels[size_t(py) * frame.width + size_t(px)] & 0xFFFFFFu) != 0 ? 1 : 0;
      }
    }
    return lit;
  }
  CMenuInterface* OpenMenu() {
    Tap(kScanM);
    RunFrames(60);
    WaitUntilTheMenuIsReady();
    return dynamic_cast<CMenuInterface*>(Game().GetCurInterface());
  }
};

TEST_F(SampleMenu, OpensOnTheTitleAndTurnsToItsOptionsPage) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(2);
  FinishTransition();
  CMenuInterface* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsReady());
  EXPECT_EQ(menu->GetMenu()->GetChildren().size(), 8u) << "a heading and seven buttons";
  ClickButton(520);
  menu = dynamic_cast<CMenuInterface*>(Game().GetCurInterface());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(ScriptValue("MENU_PAGE"), "'options'");
  EXPECT_EQ(menu->GetMenuNumber(), 3);
  EXPECT_NE(menu->FindMenuWidget("VolumeBT"), nullptr);
}

// Every button of the menu opened on the title shows its caption in the
// middle of its picture, the disabled ones too, and the column stands
// under the centred heading; Escape goes back from a page to the main page
// and from there to the title.
TEST_F(SampleMenu, ItsButtonsShowCentredCaptionsAndEscapeLeadsBackToTheTitle) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(2);
  FinishTransition();
  CMenuInterface* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  const float pixel = 1.0f / float(Game().GetScreenWidth());
  for (const char* name : {"NewGame", "Continue", "Load", "Save", "Options", "Credits", "Quit"}) {
    CWidget* widget = menu->FindMenuWidget(name);
    ASSERT_NE(widget, nullptr) << name;
    auto* button = dynamic_cast<CButtonBase*>(widget->GetItem());
    ASSERT_NE(button, nullptr) << name;
    const CTxtItem* caption = button->GetTxtItem();
    ASSERT_NE(caption, nullptr) << name;
    EXPECT_TRUE(caption->IsVisible()) << name;
    const CSprItem* picture = button->GetSprItem();
    EXPECT_NEAR(picture->GetX(), 0.5f, 1.5f * pixel) << name << ": the column under the heading";
    CTxtItem text;
    ASSERT_TRUE(text.Create("Measure", caption->GetText(), caption->GetFont(), nullptr, 0, 0, HA_LEFT, VA_TOP, -1, -1));
    EXPECT_NEAR(caption->GetX() + text.GetWidth() / 2, picture->GetX(), 1.5f * pixel) << name << ": the caption's middle";
    const bool disabled = std::string(name) == "Continue" || std::string(name) == "Save";
    EXPECT_EQ(button->IsEnabled(), !disabled) << name << ": nothing to continue or save from the title";
    if (disabled) EXPECT_EQ(picture->GetFrame(), 2) << name;
  }
  ClickButton(520);
  EXPECT_EQ(ScriptValue("MENU_PAGE"), "'options'");
  Tap(kScanEscape);
  RunFrames(60);
  EXPECT_EQ(ScriptValue("MENU_PAGE"), "'main'") << "Escape on a page goes back to the main page";
  EXPECT_EQ(RunningModule(), "Menus");
  WaitUntilTheMenuIsReady();
  Tap(kScanEscape);
  RunFrames(5);
  EXPECT_EQ(RunningModule(), "") << "and on the main page back to the title";
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'title'") << "the key that closed the menu does not pause the title";
}

// In the house Escape opens the menu, which stays open after that key's
// release, and the next Escape goes back to the game.
TEST_F(SampleMenu, TheEscapeThatOpensTheMenuInTheHouseDoesNotCloseIt) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(2);
  FinishTransition();
  Tap(kScanReturn);
  RunFrames(30);
  PressKey(kScanEscape);  // held a tenth of a second, as a player's key is
  RunFrames(6);
  ASSERT_EQ(RunningModule(), "Menus") << "the menu opens on the press";
  ReleaseKey(kScanEscape);
  RunFrames(60);
  FinishTransition();
  ASSERT_EQ(RunningModule(), "Menus");
  EXPECT_EQ(ScriptValue("bInGame"), "1");
  WaitUntilTheMenuIsReady();
  Tap(kScanEscape);
  RunFrames(5);
  EXPECT_EQ(RunningModule(), "") << "back in the house";
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'playing'");
}

// The load page's heading holds the whole of a long answer, and ends above
// the thumbnail on the smallest screen, where that answer wraps.
TEST_F(SampleMenu, TheHeadingHoldsEveryLineOfItsText) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(2);
  FinishTransition();
  ASSERT_NE(OpenMenu(), nullptr);
  ASSERT_EQ(Game().GetScriptManager()->DoString("MENU_HEADING = 747 ShowMenuPage('load')"), 0);
  RunFrames(60);
  FinishTransition();
  auto* menu = dynamic_cast<CMenuInterface*>(Game().GetCurInterface());
  ASSERT_NE(menu, nullptr);
  auto* heading = dynamic_cast<CTxtItem*>(menu->FindMenuWidget("Heading")->GetItem());
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(std::string(heading->GetText()), "This saved game cannot be read.");
  CTxtItem whole;
  ASSERT_TRUE(whole.Create("Whole", heading->GetText(), heading->GetFont(), nullptr, 0, 0, HA_CENTER, VA_TOP,
                           heading->GetWidth(), -1));
  EXPECT_GT(whole.CountLines(), 1) << "a text that wraps";
  EXPECT_GE(heading->GetHeight(), whole.GetHeight() - 1e-6f);
  ASSERT_EQ(Game().GetScreenWidth(), 640);
  const CWidget* thumbnail = menu->FindMenuWidget("Thumb");
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_LE(menu->FindMenuWidget("Heading")->GetY() + heading->GetHeight(), thumbnail->GetY());
}

// The options page's knob is taken where it is drawn, and slides along a
// drawn bar.
TEST_F(SampleMenu, TheVolumeKnobIsTakenWhereItIsDrawnOverItsBar) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(2);
  FinishTransition();
  ASSERT_NE(OpenMenu(), nullptr);
  ClickButton(520);
  auto* menu = dynamic_cast<CMenuInterface*>(Game().GetCurInterface());
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(menu->FindMenuWidget("VolumeBar"), nullptr);
  auto* knob = dynamic_cast<CSprItem*>(menu->FindMenuWidget("VolumeBT")->GetItem());
  ASSERT_NE(knob, nullptr);
  SprZone drawn{};
  ASSERT_TRUE(knob->GetFrameRect(drawn));
  const CPoint middle(drawn.x + drawn.width / 2, drawn.y + drawn.height / 2);
  EXPECT_GT(LitPixelsAround(float(middle.x - 60) / float(Game().GetScreenWidth()),
                            float(middle.y) / float(Game().GetScreenHeight())),
            0)
      << "the bar left of the knob";
  const float before = menu->GetVolume();
  MoveMouseTo(middle);
  RunFrames(2);
  m_input->PushButton(0, true);
  RunFrames(2);
  EXPECT_TRUE(menu->IsDragging()) << "a press on the middle of the knob takes it";
  MoveMouseTo(CPoint(middle.x - 60, middle.y));
  RunFrames(3);
  m_input->PushButton(0, false);
  RunFrames(2);
  EXPECT_LT(menu->GetVolume(), before - 0.2f);
}

}  // namespace
}  // namespace gameboot
namespace gameboot {
namespace {

TEST_F(SampleMenu, TheCreditsRollFromTheScorePageAndAClickPastItEndsThem) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(2);
  FinishTransition();
  ASSERT_NE(OpenMenu(), nullptr);
  ClickButton(600);
  auto* credits = dynamic_cast<CCreditsInterface*>(Game().GetCurInterface());
  ASSERT_NE(credits, nullptr);
  EXPECT_EQ(credits->GetShownText(), "Your score\r\n\r\n0\r\n\r\npoints");
  RunFrames(60 * 9);
  FinishTransition();
  EXPECT_EQ(credits->GetShownText(), "Made with the engine's own code.");
  Click();
  RunFrames(5);
  EXPECT_NE(dynamic_cast<CMenuInterface*>(Game().GetCurInterface()), nullptr) << "back on the menu";
}

}  // namespace
}  // namespace gameboot
namespace gameboot {
namespace {

// A point of the screen, in fractions, where the interface's widget so named
// answers the mouse; (-1, -1) when none does.
std::pair<float, float> WhereIs(CInterface& screen, const std::string& name) {
  for (float y = 0.01f; y < 1; y += 0.01f) {
    for (float x = 0.01f; x < 1; x += 0.01f) {
      const CWidget* hit = screen.GetRoot()->HitTest(x, y);
      if (hit != nullptr && hit->GetName() == name) return {x + 0.02f, y + 0.02f};
    }
  }
  return {-1.0f, -1.0f};
}

TEST_F(SampleMenu, TheJournalFillsAsThePlayerGoesAndItsComicPlaysToItsEnd) {
  EnterHouse();
  MoveMouseTo(CPoint(Game().GetScreenWidth() * 7 / 10, Game().GetScreenHeight() * 45 / 100));
  Click();
  ASSERT_EQ(CurrentScene(), "Kitchen");
  Tap(kScanJ);
  auto* journal = dynamic_cast<CJournalInterface*>(Game().GetCurInterface());
  ASSERT_NE(journal, nullptr);
  ASSERT_EQ(Journal().entries.size(), 3u) << "the hall's news, the kitchen's and its comic";
  const std::string comic = "JournalWCom( 2 scp\\Bds\\Comic.scp )";
  const auto [x, y] = WhereIs(*journal, comic);
  ASSERT_GE(x, 0) << "the comic's thumbnail shows";
  MoveMouseTo(CPoint(int(x * float(Game().GetScreenWidth())), int(y * float(Game().GetScreenHeight()))));
  Click();
  RunFrames(2);
  auto* strip = dynamic_cast<CComicsInterface*>(Game().GetCurInterface());
  ASSERT_NE(strip, nullptr) << "the thumbnail plays the comic over the journal";
  RunFrames(1);
  EXPECT_EQ(LitPixelsAround(0.4375f, 0.7833f), 0) << "the kitchen's key stays with the kitchen, off the strip's screen";
  RunFrames(60 * 5);
  EXPECT_EQ(strip->GetFrame(), 2);
  EXPECT_EQ(strip->GetVoiceText(), 711) << "the last panel's voice-over";
  ASSERT_NE(strip->GetSoundManager(), nullptr);
  EXPECT_TRUE(strip->GetSoundManager()->IsSndPlaying("711")) << "the narrator speaks the voice-over";
  RunFrames(60 * 3);
  RunFrames(5);
  FinishTransition();
  EXPECT_EQ(Game().GetCurInterface(), journal) << "the voice's end ends the comic";
  EXPECT_EQ(ScriptValue("COMIC_SEEN"), "1");
  MoveMouseTo(CPoint(2, 2));
  Click();
  RunFrames(3);
  EXPECT_EQ(Game().GetCurInterface(), Game().GetMainInterface()) << "a click beside the entries closes the journal";
}

}  // namespace
}  // namespace gameboot
