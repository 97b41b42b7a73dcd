#include <gtest/gtest.h>

#include <string>

#include "game/Credits.h"
#include "game/Journal.h"
#include "game/Menus.h"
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
    MoveMouseTo(CPoint(Game().GetScreenWidth() / 4 + 100, y * Game().GetScreenHeight() / 1000 + 27));
    Click();
    RunFrames(60);
    FinishTransition();
  }
  CMenuInterface* OpenMenu() {
    Tap(kScanM);
    RunFrames(60);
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
