#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/DigiCode.h"
#include "game/Taquin.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

// The study of the sample house: its picture panel is a Taquin, the lock of
// its vault door a keypad; solving them changes the room.
class SampleStudy : public SampleHouse {
 protected:
  // (x, y) on 640x480.
  CPoint At(int x, int y) const {
    return CPoint(x * Game().GetScreenWidth() / 640, y * Game().GetScreenHeight() / 480);
  }
  // The sprites are drawn at their own pixel size from a 640x480 layout.
  void ClickPixel(int x, int y) {
    MoveMouseTo(CPoint(x, y));
    Click();
  }
};

TEST_F(SampleStudy, TheSolvedPanelAndTheOpenedLockChangeTheRoom) {
  EnterStudy();
  const size_t logged = LogLines().size();
  EXPECT_EQ(ScriptValue("STUDY_PANEL_SOLVED"), "0");
  MoveMouseTo(At(320, 210));
  Click();
  EXPECT_EQ(RunningModule(), "Taquin");
  const auto* taquin = dynamic_cast<CTaquinInterface*>(Game().GetCurInterface());
  ASSERT_NE(taquin, nullptr);
  const int undo[8][2] = {{2, 1}, {0, 2}, {1, 1}, {0, 3}, {2, 1}, {3, 2}, {2, 1}, {0, 1}};
  for (const auto& button : undo) ClickPixel(120 + 79 * (button[0] + 1), 40 + 79 * (button[1] + 1));
  EXPECT_TRUE(taquin->IsSolved());
  RunFrames(60 * 6);
  FinishTransition();
  EXPECT_EQ(RunningModule(), "");
  EXPECT_EQ(ScriptValue("STUDY_PANEL_SOLVED"), "1") << "the scene heard EndPuzzle with 1";

  MoveMouseTo(At(500, 250));
  Click();
  ASSERT_EQ(RunningModule(), "DigiCode");
  EXPECT_EQ(CurrentScene(), "Study") << "the shut door does not move the player";
  auto* pad = dynamic_cast<CDigiCodeInterface*>(Game().GetCurInterface());
  ASSERT_NE(pad, nullptr);
  std::string code;
  for (int p = 0; p < 4; ++p) {
    const int digit = CDigiCodeInterface::ExpectedDigit(p, pad->Offset(p));
    code += std::to_string(digit);
    const int key = digit == 0 ? 9 : digit - 1;
    const int column = key == 9 ? 1 : key % 3, row = key == 9 ? 3 : key / 3;
    ClickPixel(360 + 60 * column + 26, 120 + 60 * row + 26);
  }
  EXPECT_TRUE(pad->IsSolved());
  EXPECT_EQ(code, "1983") << "the study seeds the clue the script names";
  RunFrames(60 * 6);
  FinishTransition();
  EXPECT_EQ(ScriptValue("STUDY_VAULT_OPEN"), "1");
  MoveMouseTo(At(500, 250));
  Click();
  EXPECT_EQ(CurrentScene(), "Warp_1") << "the opened vault leads into the panorama room";
  for (size_t i = logged; i < LogLines().size(); ++i) {
    EXPECT_EQ(LogLines()[i].find("Erreur"), std::string::npos) << "the modules find all they need: " << LogLines()[i];
  }
}

TEST_F(SampleStudy, TheRightButtonLeavesAPuzzleUnsolved) {
  EnterStudy();
  MoveMouseTo(At(320, 210));
  Click();
  ASSERT_EQ(RunningModule(), "Taquin");
  m_input->PushButton(1, true);
  RunFrames(1);
  m_input->PushButton(1, false);
  RunFrames(2);
  FinishTransition();
  EXPECT_EQ(RunningModule(), "");
  EXPECT_EQ(CurrentScene(), "Study");
  EXPECT_EQ(ScriptValue("STUDY_PANEL_SOLVED"), "0");
}

// The keeper stands between the narrow door back and the picture panel:
// the door and the keeper each answer their own click.
TEST_F(SampleStudy, TheNarrowDoorBackAndTheKeeperEachTakeTheirClick) {
  EnterStudy();
  MoveMouseTo(At(95, 250));
  Click();
  ASSERT_EQ(CurrentScene(), "Kitchen");
  ClickAt(kStudyDoor);
  ASSERT_EQ(CurrentScene(), "Study") << "the opened door stays open";
  MoveMouseTo(At(205, 270));
  Click();
  EXPECT_EQ(ScriptValue("STUDY.state"), "'talking'");
  EXPECT_EQ(RunningModule(), "");
}

}  // namespace
}  // namespace gameboot
