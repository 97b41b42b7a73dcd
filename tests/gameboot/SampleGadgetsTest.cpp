#include <gtest/gtest.h>

#include <string>

#include "game/Canon.h"
#include "game/MediaViewer.h"
#include "game/Pda.h"
#include "game/Shooter.h"
#include "tests/gameboot/SampleHouse.h"

namespace gameboot {
namespace {

using SampleGadgets = SampleHouse;

// The house's keys open its modules; the gallery lists the hall the player
// has just seen.
TEST_F(SampleGadgets, TheHousesKeysOpenTheGalleryThePdaAndTheCannon) {
  EnterHouse();
  struct Case {
    uint8_t key;
    const char* module;
  } cases[] = {{0x22, "MediaViewer"}, {0x19, "Pda"}, {0x2E, "TW9Canon"}};
  for (const Case& c : cases) {
    PressKey(c.key);
    RunFrames(1);
    ReleaseKey(c.key);
    RunFrames(3);
    EXPECT_EQ(RunningModule(), c.module);
    if (auto* gallery = dynamic_cast<CMediaViewerInterface*>(Game().GetCurInterface())) {
      ASSERT_EQ(gallery->GetBrowser().Entries().size(), 1u);
      EXPECT_EQ(gallery->GetBrowser().Entries()[0].thumb, "Jpg\\GalleryHall.jpg");
    }
    Game().StopPuzzleIm();
    FinishTransition();
    EXPECT_EQ(RunningModule(), "");
  }
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("Erreur"), std::string::npos) << line;
}

// The shooter's commands reach the game core's one shooter, which the frame
// updates while a scene is current: a target removed is gone at the next
// frame.
TEST_F(SampleGadgets, ShooterCommandsReachTheCoresShooterAndItsFrame) {
  EnterHouse();
  EXPECT_EQ(Game().Command("SHOOTERADDTARGET", "Robot 50 30"), nullptr);
  Game().Command("ShooterAddTargetEx", "Head Robot 10 10 0 40");
  Game().Command("ShooterRemoveTarget", "Robot");
  const CShooter& shooter = Game().GetShooter();
  EXPECT_EQ(shooter.GetTargets().size(), 2u);
  RunFrames(1);
  ASSERT_EQ(shooter.GetTargets().size(), 1u);
  EXPECT_FLOAT_EQ(shooter.GetTargets().at("Head").dy, 0.4f);
  Game().Command("ShooterReset", "");
  EXPECT_TRUE(shooter.GetTargets().empty());
}

}  // namespace
}  // namespace gameboot
