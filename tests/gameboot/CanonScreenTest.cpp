/*
 * Plays the cannon duel on a booted game with generated square sprites. Open() boots the game,
 * starts the puzzle and may send it a command; Shoot() then lights the fuse and runs frames with
 * the robot pinned to one sprite frame until the cannon reports the shot over. The robot's sprite
 * frame decides whether it is hit, and later whether it may fire, so the tests steer the outcome
 * by setting that frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/Canon.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "tests/gameboot/ModuleHarness.h"

namespace gameboot {
namespace {

class CanonScreen : public ModuleHarness {
 protected:
  static constexpr int kFlameFrames = 12;
  static constexpr int kGrapeshotFrames = 10;

  void SetUp() override {
    ModuleHarness::SetUp();
    AddGameFile("scp\\Ravenhold\\TW9Canon.scp", RecordingScript("TW9CANON"));
    AddGameFile("scp\\Ravenhold\\TW9CanonInterface.scp", RecordingScript("TW9CANONINTERFACE"));
    // The tests put the robot on frames as high as 359, so its sprites need the whole circuit of
    // frames.
    AddGameFile("Spr\\RH_shoot_robot.SPR", SquareSprite(CanonRules::kCircuit, 4, 300, 100));
    AddGameFile("Spr\\RH_shoot_robot_tir.SPR", SquareSprite(CanonRules::kCircuit, 4, 300, 100));
    AddGameFile("Spr\\RH_shoot_flammes.SPR", SquareSprite(kFlameFrames, 4, 0, 0));
    AddGameFile("Spr\\RH_shoot_grenaille.SPR", SquareSprite(kGrapeshotFrames, 4, 0, 0));
    AddGameFile("Spr\\RH_shoot_explo.SPR", SquareSprite(6, 4, 0, 0));
    AddGameFile("Spr\\RH_shoot_meche.SPR", SquareSprite(3, 20, 500, 300));
  }

  // Null when the puzzle did not become the current interface; callers assert on it before going
  // on.
  CCanonInterface* Open(const char* command = nullptr) {
    BootGame();
    Start("Canon");
    auto* canon = Current<CCanonInterface>();
    if (canon != nullptr && command != nullptr) canon->Command(command, "");
    return canon;
  }

  // Touches the fuse, then holds the robot on `robotFrame` until the shot is
  // over or the robot is hit.
  void Shoot(CCanonInterface* canon, int robotFrame) {
    SprZone fuse;
    ASSERT_TRUE(canon->GetSprite(CCanonInterface::kFuse)->GetFrameRect(fuse));
    Frame(fuse.x + 2, fuse.y + 2, false);
    ASSERT_EQ(canon->GetCannon(), CCanonInterface::kFuseBurning);
    // Bounded, so that a shot that never ends cannot hang the test. The robot is set back before
    // each game frame, whatever the game did to its position.
    for (int frame = 0; frame < 200 && canon->GetCannon() != CCanonInterface::kShotOver; ++frame) {
      canon->GetSprite(CCanonInterface::kRobot)->SetFrame(robotFrame);
      Frame(0, 0, false);
    }
  }
};

TEST_F(CanonScreen, TheFlamesSeventhFrameHitsTheRobotOnFrame11AndMissesOn12) {
  struct Case {
    int robotFrame;
    bool destroyed;
  } cases[] = {{11, true}, {12, false}, {121, true}, {345, false}};
  for (const Case& c : cases) {
    CCanonInterface* canon = Open();
    ASSERT_NE(canon, nullptr);
    Shoot(canon, c.robotFrame);
    EXPECT_EQ(canon->IsRobotDestroyed(), c.destroyed) << c.robotFrame;
    EXPECT_EQ(canon->GetRobotFire() != CCanonInterface::kIdle, !c.destroyed) << "a miss makes the robot aim";
    // A case needs a freshly booted game. The loop closes with SetUp() because the framework calls
    // TearDown() once more at the end.
    Game().StopPuzzleIm();
    TearDown();
    SetUp();
  }
}

TEST_F(CanonScreen, GrapeshotEndingOnFrame15DestroysTheRobotThatMissedAtFrame7) {
  CCanonInterface* canon = Open("GrenaillePresente");
  ASSERT_NE(canon, nullptr);
  Shoot(canon, 15);
  EXPECT_TRUE(canon->IsRobotDestroyed());
  EXPECT_FALSE(canon->IsRobotPresent());
}

TEST_F(CanonScreen, TheRobotOnFrame345AimsAtZeroAndItsFirstShotMisses) {
  CCanonInterface* canon = Open();
  ASSERT_NE(canon, nullptr);
  Shoot(canon, 345);
  EXPECT_EQ(canon->GetRobotTarget(), 0);
  CSprItem* robot = canon->GetSprite(CCanonInterface::kRobot);
  // The target is 0, past the end of the circuit: 359 has not come round yet, while 2 has wrapped
  // beyond it and lets the robot fire.
  robot->SetFrame(359);
  Frame(0, 0, false);
  EXPECT_EQ(canon->GetRobotFire(), CCanonInterface::kAiming) << "not yet round";
  robot->SetFrame(2);
  Frame(0, 0, false);
  for (int frame = 0; frame < 20 && canon->GetRobotFire() == CCanonInterface::kRobotFiringShot; ++frame) {
    Frame(0, 0, false);
  }
  EXPECT_EQ(canon->GetRobotFire(), CCanonInterface::kRecovering);
  EXPECT_EQ(canon->GetEndState(), 0) << "the player was not hit";
}

TEST_F(CanonScreen, WithoutTheRobotTheShotIsNeverJudgedAndTheBackButtonLeaves) {
  CCanonInterface* canon = Open("RobotNonPresent");
  ASSERT_NE(canon, nullptr);
  // Frame 11 is a hit when the robot is there.
  Shoot(canon, 11);
  EXPECT_FALSE(canon->IsRobotDestroyed());
  EXPECT_EQ(canon->GetRobotFire(), CCanonInterface::kIdle);
  CWidget* back = Main().FindWidget("BackToGame");
  canon->Notify(back, kWidgetRelease, 1);
  Frame(0, 0, false);
  Frame(0, 0, false);
  EXPECT_EQ(Current<CCanonInterface>(), nullptr);
}

}  // namespace
}  // namespace gameboot
