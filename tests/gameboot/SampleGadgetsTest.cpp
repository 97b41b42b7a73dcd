#include <gtest/gtest.h>

#include <string>

#include <typeinfo>
#include <utility>

#include "game/Canon.h"
#include "game/Circuit.h"
#include "game/DigiCode.h"
#include "game/MainInterface.h"
#include "game/MediaViewer.h"
#include "game/MsgBoxPuzzle.h"
#include "game/Pda.h"
#include "game/Rotate.h"
#include "game/Shooter.h"
#include "game/ZoomEcran.h"
#include "game/Zoomer.h"
#include "scene/TxtItem.h"
#include "script/ScriptManager.h"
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

// The PDA's lines (here the latest news) are spoken with their subtitles
// while the pointer hides; each ends with its own voice and gives the
// pointer back. They had no voices: nothing was shown or heard, the pointer
// stayed hidden and the next click went to ending the silent line.
TEST_F(SampleGadgets, ThePdasLinesShowTheirTextsAndEndWithTheirVoices) {
  EnterHouse();
  PressKey(0x19);
  RunFrames(1);
  ReleaseKey(0x19);
  RunFrames(3);
  ASSERT_EQ(RunningModule(), "Pda");
  auto* main = GameMainInterface(Game());
  ASSERT_NE(main, nullptr);
  const auto subtitle = [main] {
    const CTxtItem* text = main->GetCurrentText();
    return std::string(text != nullptr && text->GetText() != nullptr ? text->GetText() : "");
  };
  // The news button, a little inside its top-left corner.
  MoveMouseTo({Game().GetScreenWidth() * 165 / 1024 + 10, Game().GetScreenHeight() * 236 / 768 + 8});
  m_input->PushButton(0, true);
  RunFrames(1);
  m_input->PushButton(0, false);
  RunFrames(10);
  EXPECT_TRUE(main->IsDialogPlaying()) << "the other sounds that end leave the line alone";
  EXPECT_EQ(subtitle(), "Third news: the lighthouse is lit again.");
  EXPECT_FALSE(Game().GetCursorState().IsVisible());
  RunFrames(180);
  EXPECT_FALSE(main->IsDialogPlaying()) << "the line ends with its voice";
  EXPECT_TRUE(Game().GetCursorState().IsVisible());
  Game().StopPuzzleIm();
  FinishTransition();
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("Erreur"), std::string::npos) << line;
}

// The house's further keys open the modules no room holds, each with its
// screen built from the sample's own pictures, sprites and scripts: not one
// file is missing.
TEST_F(SampleGadgets, TheHousesFurtherKeysOpenEveryOtherModuleWhole) {
  EnterHouse();
  struct Case {
    uint8_t key;
    const char* module;  // the name its script object has
    const std::type_info& screen;
  };
  const Case cases[] = {
      {0x17, "Circuit", typeid(CCircuitInterface)},       {0x13, "Rotate", typeid(CRotateInterface)},
      {0x03, "DigiCode2", typeid(CDigiCode2Interface)},   {0x04, "DigiCode3", typeid(CDigiCode3Interface)},
      {0x31, "TW9Zoomer", typeid(CZoomerInterface)},      {0x1F, "MediaViewer", typeid(CZoomEcranInterface)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    PressKey(c.key);
    RunFrames(1);
    ReleaseKey(c.key);
    RunFrames(3);
    EXPECT_EQ(RunningModule(), c.module);
    ASSERT_NE(Game().GetCurInterface(), nullptr);
    EXPECT_EQ(typeid(*Game().GetCurInterface()), c.screen);
    Game().StopPuzzleIm();
    FinishTransition();
    EXPECT_EQ(RunningModule(), "");
  }
  for (const std::string& line : LogLines()) EXPECT_EQ(line.find("Erreur"), std::string::npos) << line;
}

// The Circuit's and the Rotate's back button, unsolved, asks in the message
// box whether to leave: "Stay" stops the box alone, "Leave" the puzzle too.
TEST_F(SampleGadgets, AnUnsolvedPuzzlesBackButtonAsksBeforeLeaving) {
  EnterHouse();
  for (uint8_t key : {0x17, 0x13}) {
    PressKey(key);
    RunFrames(1);
    ReleaseKey(key);
    RunFrames(3);
    const std::string puzzle = RunningModule();
    const std::string table = puzzle == "Circuit" ? "CIRCUITINTERFACE" : "ROTATEINTERFACE";
    SCOPED_TRACE(puzzle);
    // Stay keeps the puzzle, Leave stops it with the box.
    const std::pair<const char*, std::string> answers[] = {{"MsgBox_Button3", puzzle}, {"MsgBox_Button1", ""}};
    for (const auto& [answer, left] : answers) {
      Game().GetScriptManager()->DoString((table + ".ActionNotify('BackToGame', 'Clic', nil, 0)").c_str());
      RunFrames(1);
      ASSERT_EQ(RunningModule(), "MsgBox");
      EXPECT_NE(dynamic_cast<CMsgBoxInterface*>(Game().GetCurInterface()), nullptr);
      Game().GetScriptManager()->DoString((table + ".ActionNotify('" + answer + "', 'Clic', nil, 0)").c_str());
      RunFrames(1);
      ASSERT_EQ(RunningModule(), left) << answer;
    }
    FinishTransition();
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
