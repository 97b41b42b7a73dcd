/*
 * Boots the test game, has its core make puzzle and screen modules by name, and checks how they
 * start, stack up, take the mouse and stop. A created module waits in a queue until a frame starts
 * it; it then runs with its own screen as the current interface, and stopping it brings back the
 * module and screen below. The tests therefore boot first, start a module, let the transition
 * finish and show a released mouse button before they click. What a screen passes to its script is
 * read back through InterfaceEvents, and calls into the main script through MainCalls.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "game/Atelier.h"
#include "game/Canon.h"
#include "game/Circuit.h"
#include "game/Comics.h"
#include "game/Credits.h"
#include "game/Journal.h"
#include "game/MediaViewer.h"
#include "game/Menus.h"
#include "game/MsgBoxPuzzle.h"
#include "game/Pda.h"
#include "game/Profiles.h"
#include "game/Rotate.h"
#include "game/ZoomEcran.h"
#include "game/DigiCode.h"
#include "game/GameModule.h"
#include "game/Taquin.h"
#include "game/Zoomer.h"
#include "panorama/SpwItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/ModuleHarness.h"

namespace gameboot {
namespace {

using ModuleFramework = ModuleHarness;

// The pixel in the middle of the Taquin's turn button (column, row).
int TaquinX(int column) { return ModuleHarness::kTaquinButtonsX + 79 * column + 20; }
// The buttons repeat every 79 pixels and 20 more leads inside one, so row 2 is pressed at
// kTaquinButtonsY + 178.
int TaquinY(int row) { return ModuleHarness::kTaquinButtonsY + 79 * row + 20; }

TEST_F(ModuleFramework, TheFactoryFindsItsNamesInAnyCase) {
  BootGame();
  struct Case {
    const char* asked;
    const char* baseName;  // after the start; null: nothing is made
    const char* interfaceScript;
  };
  // ZoomCoffre stands here in two spellings that must give the same script path. Its base name is
  // TW9Zoomer, not the name asked for, so the path is what identifies the zoom. Null marks a name
  // that must be refused.
  const Case cases[] = {
      {"taquin", "Taquin", "scp\\TaquinInterface.scp"},
      {"CIRCUIT", "Circuit", "scp\\CircuitInterface.scp"},
      {"ZoomCoffre", "TW9Zoomer", "scp\\Plateau\\ZoomCoffre.scp"},
      {"zOOMcOFFRE", "TW9Zoomer", "scp\\Plateau\\ZoomCoffre.scp"},
      {"aTELIER", "Atelier", "scp\\AtelierInterface.scp"},
      {"NoSuchModule", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // Taken before the request, so that an unknown name can be shown to leave the queue as it was.
    const size_t queued = Game().GetQueuedCommandCount();
    CScriptObject* module = Game().CreatePuzzle(c.asked);
    if (c.baseName == nullptr) {
      EXPECT_EQ(module, nullptr);
      EXPECT_EQ(Game().GetQueuedCommandCount(), queued) << "nothing is queued";
      continue;
    }
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(static_cast<CGameModule*>(module)->GetInterfaceScript(), c.interfaceScript);
    // Creating only queues the module; this frame starts it, and before that there is no running
    // module to name.
    RunFrames(1);
    EXPECT_EQ(RunningModule(), c.baseName);
    // The running module is stopped and its transition finished before the next name is asked for,
    // so the cases do not pile up on one another.
    Game().StopPuzzleIm();
    FinishTransition();
  }
  EXPECT_TRUE(Logged("Module NoSuchModule inconnu"));
}

// A multiple-choice dialogue leaves the panorama's figures deaf to the mouse
// until it stops, whatever screen asks for it: the base interface's
// dialogue does it for every module screen that keeps it.
TEST_F(ModuleFramework, AMultipleChoiceDialogueDisablesTheFiguresOnEveryScreenUntilItStops) {
  BootGame();
  // Takes a screen, starts a dialogue on it directly and stops it again. The flag belongs to the
  // class CSpwItem and not to a screen, so it is set to true first; otherwise the state left by
  // one screen could decide the result for the next.
  const auto expectFiguresFollowTheDialogue = [](CInterface* screen) {
    ASSERT_NE(screen, nullptr);
    CSpwItem::EnableAll(true);
    screen->PlayMultipleChoiceDialog("", 0, 1, 2, 3, 4, 0, 0);
    EXPECT_FALSE(CSpwItem::IsAllEnabled()) << "during the dialogue";
    screen->StopDialog();
    EXPECT_TRUE(CSpwItem::IsAllEnabled()) << "after it";
  };
  {
    SCOPED_TRACE("a plain interface");
    // This interface is built by hand and never becomes the game's current one, which shows that
    // the behaviour needs no running module.
    CInterface base(640, 480);
    expectFiguresFollowTheDialogue(&base);
  }
  for (const char* name : {"Taquin", "Circuit", "DigiCode", "DigiCode2", "DigiCode3", "Rotate", "Journal",
                           "MsgBox", "Credits"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(Start(name), nullptr);
    RunFrames(1);
    ASSERT_EQ(Game().GetRunningModule() != nullptr, true);
    // With the module running, the current interface is the module's own screen, so the check goes
    // through that screen's class.
    expectFiguresFollowTheDialogue(Game().GetCurInterface());
    Game().StopPuzzleIm();
    FinishTransition();
  }
}

TEST_F(ModuleFramework, EveryFactoryRowBuildsItsModuleWithItsScreenScript) {
  BootGame();
  struct Row {
    const char* name;
    // Held by reference because a type_info cannot be copied; the objects that typeid names last
    // for the whole program.
    const std::type_info& module;
    const char* interfaceScript;
  };
  // Many rows share the class CZoomer and differ only in their script, so neither the type nor the
  // path alone would prove the right row was used.
  const Row rows[] = {
      {"Profiles", typeid(CProfiles), "scp\\ProfilesInterface.scp"},
      {"Menus", typeid(CMenus), "scp\\MenusInterface.scp"},
      {"Journal", typeid(CJournal), "scp\\JournalInterface.scp"},
      {"Credits", typeid(CCredits), "scp\\CreditsInterface.scp"},
      {"Atelier", typeid(CAtelier), "scp\\AtelierInterface.scp"},
      {"Circuit", typeid(CCircuit), "scp\\CircuitInterface.scp"},
      {"Taquin", typeid(CTaquin), "scp\\TaquinInterface.scp"},
      {"DigiCode", typeid(CDigiCode), "scp\\DigiCodeInterface.scp"},
      {"DigiCode2", typeid(CDigiCode2), "scp\\DigiCode2Interface.scp"},
      {"DigiCode3", typeid(CDigiCode3), "scp\\DigiCode3Interface.scp"},
      {"Rotate", typeid(CRotate), "scp\\RotateInterface.scp"},
      {"Pda", typeid(CPda), "scp\\PdaInterface.scp"},
      {"Comics", typeid(CComics), "scp\\ComicsInterface.scp"},
      {"MsgBox", typeid(CMsgBoxPuzzle), "scp\\MsgboxInterface.scp"},
      {"Bonus", typeid(CMediaViewer), "scp\\MediaViewerInterface.scp"},
      {"ZoomCoupeRH", typeid(CZoomer), "scp\\Ravenhold\\ZoomCoupeRH.scp"},
      {"ZoomCarteIle", typeid(CZoomer), "scp\\Ravenhold\\ZoomCarteIle.scp"},
      {"ZoomNoteQuorl", typeid(CZoomer), "scp\\Ravenhold\\ZoomNoteQuorl.scp"},
      {"ZoomNotePile", typeid(CZoomer), "scp\\Ravenhold\\ZoomNotePile.scp"},
      {"ZoomCartePacifique", typeid(CZoomer), "scp\\Ravenhold\\ZoomCartePacifique.scp"},
      {"ZoomInscriptionMurale", typeid(CZoomer), "scp\\Ravenhold\\ZoomInscriptionMurale.scp"},
      {"ZoomEcran", typeid(CZoomEcran), "scp\\Ravenhold\\ZoomEcran.scp"},
      {"Canon", typeid(CCanon), "scp\\Ravenhold\\TW9CanonInterface.scp"},
      {"ZoomCoffre", typeid(CZoomer), "scp\\Plateau\\ZoomCoffre.scp"},
      {"ZoomCoupeIleTaveth", typeid(CZoomer), "scp\\Brevant\\ZoomCoupeIleTaveth.scp"},
      {"ZoomLettreOsgar", typeid(CZoomer), "scp\\Brevant\\ZoomLettreOsgar.scp"},
      {"ZoomCarnetQuorl", typeid(CZoomer), "scp\\Brevant\\ZoomCarnetQuorl.scp"},
      {"ZoomLivreFerme", typeid(CZoomer), "scp\\Brevant\\ZoomLivreFerme.scp"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The module is queued, not started: it stays in the core's keeping.
    CScriptObject* module = Game().CreatePuzzle(row.name);
    ASSERT_NE(module, nullptr);
    // Compares the exact class of the object, so a class derived from the expected one would not
    // pass.
    EXPECT_EQ(typeid(*module), row.module);
    EXPECT_EQ(static_cast<CGameModule*>(module)->GetInterfaceScript(), row.interfaceScript);
  }
}

// Starts the Circuit on top of the Taquin and then stops both, checking after each stop that the
// module and its screen come back together.
TEST_F(ModuleFramework, NestedStartAndStopRestoreBothPairs) {
  BootGame();
  CInterface* main = Game().GetCurInterface();
  CScriptObject* taquin = Start("Taquin");
  CInterface* taquinScreen = Game().GetCurInterface();
  ASSERT_NE(Current<CTaquinInterface>(), nullptr);
  CScriptObject* circuit = Start("Circuit");
  ASSERT_NE(Current<CCircuitInterface>(), nullptr);
  EXPECT_EQ(Game().GetRunningModule(), circuit);
  EXPECT_EQ(Game().GetModuleStackSize(), 2u) << "the Taquin and its screen wait below";

  // There is one bar widget, found through the main interface, and it moves from screen to screen.
  // The same pointer is looked for in each root below.
  CWidget* bar = Main().FindWidget("BaseInterf");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(Game().GetCurInterface()->GetRoot()->Contains(bar)) << "the running screen holds the bar";

  // The stop is carried out in the frame that follows, so the checks come after it.
  Game().StopPuzzle();
  RunFrames(1);
  EXPECT_EQ(Game().GetRunningModule(), taquin);
  EXPECT_EQ(Game().GetCurInterface(), taquinScreen);
  EXPECT_TRUE(taquinScreen->GetRoot()->Contains(bar)) << "the bar goes back to the screen below";
  Game().StopPuzzle();
  RunFrames(1);
  EXPECT_EQ(Game().GetRunningModule(), nullptr);
  EXPECT_EQ(Game().GetCurInterface(), main);
  EXPECT_TRUE(main->GetRoot()->Contains(bar));
  // Two starts and two stops leave two calls of each kind: none is missed and none repeated when
  // modules are nested.
  EXPECT_EQ(MainCalls("Attach").size(), 2u);
  EXPECT_EQ(MainCalls("Detach 1").size(), 2u);
}

TEST_F(ModuleFramework, AModuleWhoseScriptIsBrokenNeverShowsItsScreen) {
  // The file has to go before the boot, while the game's files are still being put together.
  RemoveGameFile("scp\\Rotate.scp");
  BootGame();
  CInterface* main = Game().GetCurInterface();
  // Making the module succeeds even without its script. The failure shows once frames run: no
  // module is running and the main interface is still the current one.
  EXPECT_NE(Start("Rotate"), nullptr);
  RunFrames(2);
  EXPECT_EQ(Game().GetRunningModule(), nullptr);
  EXPECT_EQ(Game().GetCurInterface(), main);
}

TEST_F(ModuleFramework, TheOpeningPressNeverCounts) {
  BootGame();
  // The press that opened the puzzle is still held over a turn button.
  Frame(TaquinX(0), TaquinY(1), true);
  Start("Taquin");
  FinishTransition();
  const auto* screen = Current<CTaquinInterface>();
  ASSERT_NE(screen, nullptr);
  Frame(TaquinX(0), TaquinY(1), true);
  // The held press moves on to another button. Neither the place it started from nor the one it
  // reaches may count as a move.
  Frame(TaquinX(2), TaquinY(1), true);
  EXPECT_EQ(screen->GetMoves(), 0);
  EXPECT_TRUE(screen->IsInputLocked()) << "the button was never up since the opening";
  // Frames with the button up end the lock; until then the screen ignores the mouse.
  Frame(TaquinX(2), TaquinY(1), false);
  Frame(TaquinX(2), TaquinY(1), false);
  EXPECT_FALSE(screen->IsInputLocked());
  Click(TaquinX(2), TaquinY(1));
  EXPECT_EQ(screen->GetMoves(), 1) << "a new press after a release counts";
  // This point lies outside the turn buttons, so the count must stay at 1.
  Click(10, 460);
  EXPECT_EQ(screen->GetMoves(), 1) << "a press over no button is no move";
}

// The eight clicks that undo the scramble, then the wait past 5000 ms.
TEST_F(ModuleFramework, ASolvedPuzzleStopsOnceAfterMoreThan5000Ms) {
  BootGame();
  // Gives the solved puzzle a module to return to, so that a second stop would be noticed.
  CScriptObject* below = Start("Circuit");
  Start("Taquin");
  FinishTransition();
  // A frame with the button up ends the input lock, without which the first click would be lost.
  Frame(0, 0, false);
  auto* screen = Current<CTaquinInterface>();
  ASSERT_NE(screen, nullptr);
  // Pairs of column and row of the buttons. They solve the puzzle only from the scramble it opens
  // with, and in this order.
  const int undo[8][2] = {{2, 1}, {0, 2}, {1, 1}, {0, 3}, {2, 1}, {3, 2}, {2, 1}, {0, 1}};
  for (const auto& button : undo) Click(TaquinX(button[0]), TaquinY(button[1]));
  ASSERT_TRUE(screen->IsSolved());
  // Eight moves were made and the least number is eight, so the counter shows 8 - 8 = 0.
  EXPECT_EQ(screen->GetMoves(), 0) << "the eight least moves are taken off";
  EXPECT_EQ(MainCalls("AddBonus"), std::vector<std::string>{"AddBonus 10 2000"});
  Click(TaquinX(0), TaquinY(1));
  // The click repeats a button that turned tiles before the win; tile 5 in its own place shows
  // that the board took no notice.
  EXPECT_EQ(screen->GetBoard().Tile(5), 5) << "no move after the win";
  Wait(4900);
  EXPECT_NE(Current<CTaquinInterface>(), nullptr) << "still shown before 5000 ms";
  // 4900 + 300 = 5200 ms, just past the limit, so the stop must fall between the two checks.
  Wait(300);
  EXPECT_EQ(Game().GetRunningModule(), below) << "the module below runs on";
  FinishTransition();
  // Longer than the whole 5000 ms wait: if the win asked for a stop again, it would now take away
  // the Circuit.
  Wait(6000);
  EXPECT_EQ(Game().GetRunningModule(), below);
}

TEST_F(ModuleFramework, ReleasesOnWidgetsReachTheScriptAsClicUntilTheWin) {
  BootGame();
  Start("Taquin");
  FinishTransition();
  auto* screen = Current<CTaquinInterface>();
  ASSERT_NE(screen, nullptr);
  // The widget belongs to no screen. Notify is called with it directly, so its size and place do
  // not matter.
  CWidget probe("Probe", 0, 0, 0, 0, 0, CWidget::kNoText, false, false);
  // Reading the events also clears them, so what follows holds only the two releases below.
  InterfaceEvents();
  screen->Notify(&probe, kWidgetRelease, 1);
  screen->Notify(&probe, kWidgetRelease, 2);
  EXPECT_EQ(InterfaceEvents(), "TAQUININTERFACE:Probe:Clic:0;") << "the left button only";
}

// The puzzles a player can win here: each started, its opening blink
// over, then won by its least moves.
class WonPuzzle : public ModuleHarness {
 protected:
  struct Case {
    const char* module;
    // What a left release on a widget of the won screen queues for its script.
    const char* wonRelease;
    // A member function of the fixture, so that one table can pair each module with its own way to
    // win.
    void (WonPuzzle::*win)();
  };

  // Needs a Taquin that has just opened, with the mouse lock already ended.
  void WinTaquin() {
    const int undo[8][2] = {{2, 1}, {0, 2}, {1, 1}, {0, 3}, {2, 1}, {3, 2}, {2, 1}, {0, 1}};
    for (const auto& button : undo) Click(TaquinX(button[0]), TaquinY(button[1]));
  }

  void WinCircuit() {
    // Column handles lie 67 pixels apart, so column 4 is at x + 268. Row handles start at x + 343,
    // y + 78, which puts row 3 at y + 78 + 201 = y + 279.
    const int x = kCircuitHandlesX + 20, y = kCircuitHandlesY + 20;
    // Column 0, column 4 twice, row 0, row 3; each turn shown for 600 ms.
    const int clicks[5][2] = {{x, y}, {x + 4 * 67, y}, {x + 4 * 67, y}, {x + 343, y + 78}, {x + 343, y + 78 + 3 * 67}};
    for (const auto& click : clicks) {
      Click(click[0], click[1]);
      // Lets the turn finish being shown before the next click, which has to meet a settled board.
      Wait(600);
    }
  }

  void WinDigiCode() {
    auto* pad = Current<CDigiCodeInterface>();
    for (int p = 0; p < 4; ++p) {
      // The expected digit depends on the position and on that position's offset, so it is asked
      // for just before its key. Keys are counted from 0 with the digit 0 last: digit 7 is key 6,
      // digit 0 is key 9.
      const int digit = CDigiCodeInterface::ExpectedDigit(p, pad->Offset(p));
      pad->CountKey(digit == 0 ? 9 : digit - 1);
    }
  }

  // The puzzle of the case, started and won.
  CPuzzleInterface* StartAndWin(const Case& c) {
    Start(c.module);
    FinishTransition();
    // Ends the input lock, so that the clicks of the win count from the first one.
    Frame(0, 0, false);
    // Just over the 2000 ms of the opening blink, so that the win does not fall inside it.
    Wait(2100);
    // Null when the module did not come up with a puzzle screen; the callers assert on that before
    // they go on.
    auto* screen = Current<CPuzzleInterface>();
    if (screen == nullptr) return nullptr;
    (this->*c.win)();
    return screen;
  }

  const std::vector<Case> m_cases = {
      {"Taquin", "TAQUININTERFACE:Probe:Clic_Win:0;", &WonPuzzle::WinTaquin},
      {"Circuit", "CIRCUITINTERFACE:Probe:Clic_Win:0;", &WonPuzzle::WinCircuit},
      {"DigiCode", "", &WonPuzzle::WinDigiCode},  // the keypads queue nothing
  };
};

TEST_F(WonPuzzle, ReleasesOnWidgetsOfAWonPuzzleReachTheScriptAsClicWin) {
  BootGame();
  CWidget probe("Probe", 0, 0, 0, 0, 0, CWidget::kNoText, false, false);
  for (const Case& c : m_cases) {
    SCOPED_TRACE(c.module);
    CPuzzleInterface* screen = StartAndWin(c);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->IsSolved());
    // Clears what the start and the winning clicks queued, leaving the release below as the only
    // source of events.
    InterfaceEvents();
    screen->Notify(&probe, kWidgetRelease, 1);
    EXPECT_EQ(InterfaceEvents(), c.wonRelease);
    // Stops the module by hand, without waiting for the stop that follows a win after 5000 ms.
    Game().StopPuzzleIm();
    FinishTransition();
  }
}

TEST_F(WonPuzzle, TheIndicatorBlinksEvery500MsUntilTheWonPuzzleStops) {
  BootGame();
  for (const Case& c : m_cases) {
    SCOPED_TRACE(c.module);
    CPuzzleInterface* screen = StartAndWin(c);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->IsSolved());
    // Past the 2000 ms that end the opening blink, 100 ms at a time, and
    // before the stop after 5000 ms (the Circuit's last turn took 600).
    Wait(2200);
    int shown = 0, hidden = 0;
    // Twenty looks 100 ms apart cover 2000 ms, which is four phases of 500 ms: about ten looks
    // shown and ten hidden. Asking for eight of each leaves room for a look that falls on a
    // change. Up to here at most 600 + 2200 + 2000 = 4800 ms have passed since the win, so the
    // puzzle still runs.
    for (int step = 0; step < 20; ++step) {
      Wait(100);
      // The condition chooses which of the two counters is raised.
      ++(screen->IsIndicatorVisible() ? shown : hidden);
    }
    EXPECT_GE(shown, 8) << "about half the time";
    EXPECT_GE(hidden, 8) << "about half the time";
    Game().StopPuzzleIm();
    FinishTransition();
  }
}

TEST_F(ModuleFramework, APuzzleGoesOnWhenAScriptDestroysItsSprites) {
  BootGame();
  Start("Taquin");
  FinishTransition();
  // Several sprites share this name and a call that finds one returns true, so the loop goes on
  // until none is left.
  while (Game().DestroyItemByName("boutonspr")) {
  }
  // Ends the input lock first; otherwise the click would be ignored for that reason and prove
  // nothing about the missing sprites.
  Frame(TaquinX(1), TaquinY(1), false);
  Click(TaquinX(1), TaquinY(1));
  ASSERT_NE(Current<CTaquinInterface>(), nullptr);
  EXPECT_EQ(Current<CTaquinInterface>()->GetMoves(), 0) << "no button is left to press";
  // The stop has to work as well, although the sprites the puzzle made are already gone.
  Game().StopPuzzleIm();
  RunFrames(1);
  EXPECT_EQ(Game().GetRunningModule(), nullptr);
}

}  // namespace
}  // namespace gameboot
