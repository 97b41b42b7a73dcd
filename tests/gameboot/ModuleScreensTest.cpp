/*
 * Plays the puzzles, keypads, message box and close-up viewer inside a booted game and checks
 * their outcome: solved state, bonus, events sent to the scripts, and what is left once they stop.
 * A test boots, starts a module, takes its screen with Current and acts on it, either by mouse
 * clicks at computed pixels, which also check the layout, or by calling the screen directly.
 * Several cases share one boot, so the calls are cleared before a case and the module is stopped
 * and its transition finished after it.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/Circuit.h"
#include "game/DigiCode.h"
#include "game/MsgBoxPuzzle.h"
#include "game/Rotate.h"
#include "game/Taquin.h"
#include "game/Zoomer.h"
#include "platform/system/Random.h"
#include "scene/ButtonItem.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/ModuleHarness.h"

namespace gameboot {
namespace {

using ModuleScreen = ModuleHarness;

// The middle of a Circuit handle: column handle i, or row handle i.
int ColumnX(int i) { return ModuleHarness::kCircuitHandlesX + 67 * i + 20; }
// Row handles stand in one column right of the board and column handles in one row above it. The
// 20 is half of kButtonSize, so RowX is 50 + 343 + 20 = 413 and RowY(3) is 20 + 78 + 201 + 20 =
// 319.
int RowX() { return ModuleHarness::kCircuitHandlesX + 343 + 20; }
int RowY(int i) { return ModuleHarness::kCircuitHandlesY + 78 + 67 * i + 20; }
constexpr int kColumnY = ModuleHarness::kCircuitHandlesY + 20;

TEST_F(ModuleScreen, CircuitClicksTurnAfterTheirAnimationAndGiveTheBonus) {
  struct Handle {
    bool column;
    int index;
  };
  struct Case {
    std::vector<Handle> clicks;
    const char* bonus;
  };
  // Both click lists solve the board, and the bonus falls by one with each counted click: five
  // give 10, four give 11.
  const Case cases[] = {
      {{{true, 0}, {true, 4}, {true, 4}, {false, 0}, {false, 3}}, "AddBonus 10 2000"},
      {{{true, 0}, {false, 0}, {false, 1}, {false, 3}}, "AddBonus 11 2000"},
  };
  BootGame();
  for (const Case& c : cases) {
    // The game is booted once for both cases, so without this the second would also find the first
    // one's bonus.
    Main().calls.clear();
    Start("Circuit");
    FinishTransition();
    // Takes the pointer off the handles, with the button up, before the first click.
    Frame(0, 0, false);
    auto* screen = Current<CCircuitInterface>();
    ASSERT_NE(screen, nullptr);
    for (const Handle& handle : c.clicks) {
      Click(handle.column ? ColumnX(handle.index) : RowX(), handle.column ? kColumnY : RowY(handle.index));
      // A click during the turn's animation is ignored and not counted.
      Click(ColumnX(1), kColumnY);
      // Lets the turn end; a click that came sooner would be ignored like the one above.
      Wait(600);
    }
    EXPECT_TRUE(screen->IsSolved());
    EXPECT_EQ(screen->GetMoves(), int(c.clicks.size())) << "the click count is stored unchanged";
    EXPECT_EQ(MainCalls("AddBonus"), std::vector<std::string>{c.bonus});
    // The module must be gone and its transition over before the next case starts the same puzzle.
    Game().StopPuzzleIm();
    FinishTransition();
  }
}

// ---- Rotate ----

// The middle of a board place, of a tray slot.
int PlaceX(int place) { return 407 + ModuleHarness::kRotatePiecesX + 78 * (place % 4) + 38; }
// Places run row by row, four to a row and 78 pixels apart; 38 is half of a 76 pixel piece. Place
// 10 is column 2 of row 2, so its middle is at x = 407 - 197 + 156 + 38 = 404 and y = 218 - 188 +
// 156 + 38 = 224.
int PlaceY(int place) { return 218 + ModuleHarness::kRotatePiecesY + 78 * (place / 4) + 38; }
int SlotX(int slot) { return ModuleHarness::kRotateTrayX + ModuleHarness::kKeyPitch * slot + 20; }
constexpr int kSlotY = ModuleHarness::kRotateTrayY + 20;

// Each loose piece dragged to its place, then the turns that solve the
// board and as many more: 29 turns at least.
TEST_F(ModuleScreen, RotateGivesThirtyNineLessItsTurnsAndAtLeastFive) {
  // The bonus is 39 less the turns, held at 5 from below: 29 turns give 10 and 33 give 6, while 35
  // would give 4 and 41 would go negative, so both get 5.
  const struct {
    int turns;
    const char* bonus;
  } cases[] = {{29, "AddBonus 10 2000"}, {31, "AddBonus 8 2000"}, {33, "AddBonus 6 2000"},
               {35, "AddBonus 5 2000"},  {41, "AddBonus 5 2000"}};
  // The turns each place needs from the start (place 10 to its half turn).
  const int needed[16] = {3, 3, 3, 2, 3, 1, 2, 1, 2, 0, 1, 3, 0, 2, 1, 2};
  // The place that the piece in each tray slot belongs to. An unturned piece is numbered four
  // times its place, so the piece from slot 2 goes to place 5 and must read 20 there.
  const int loosePlaces[5] = {0, 3, 5, 10, 13};
  BootGame();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turns);
    Main().calls.clear();
    Start("Rotate");
    FinishTransition();
    Frame(0, 0, false);
    Wait(2100);
    auto* screen = Current<CRotateInterface>();
    ASSERT_NE(screen, nullptr);
    for (int slot = 0; slot < 5; ++slot) {
      // A drag in three frames: press on the slot, move with the button held, release over the
      // place. The middle frame sends motion alone, as the button has not changed.
      Frame(SlotX(slot), kSlotY, true);
      Frame(PlaceX(loosePlaces[slot]), PlaceY(loosePlaces[slot]), true);
      Frame(PlaceX(loosePlaces[slot]), PlaceY(loosePlaces[slot]), false);
      ASSERT_EQ(screen->GetBoard().PieceAt(loosePlaces[slot]), 4 * loosePlaces[slot]) << "slot " << slot;
    }
    // Two more turn place 10 on to its unturned look; four more, place 9
    // all the way round; both before the board is solved.
    const int extra = c.turns - 29;
    // The needed turns add up to 29 and the rest must not spoil the solution. 31 turns put two on
    // place 10 and none on place 9; 35 put two on place 10 and four on place 9; 41 put twelve on
    // place 9, three times round.
    const int placeTen = extra % 4 == 2 ? 2 : 0;
    // Place 9 needs no turn of its own, so whole rounds leave it as it was. They come first
    // because turns after the solution would not test the count.
    for (int turn = 0; turn < extra - placeTen; ++turn) Click(PlaceX(9), PlaceY(9));
    for (int place = 0; place < 16; ++place) {
      for (int turn = 0; turn < needed[place] + (place == 10 ? placeTen : 0); ++turn) Click(PlaceX(place), PlaceY(place));
    }
    EXPECT_TRUE(screen->IsSolved());
    EXPECT_EQ(MainCalls("AddBonus"), std::vector<std::string>{c.bonus});
    Game().StopPuzzleIm();
    FinishTransition();
  }
}

// ---- Keypads ----

TEST(KeypadCode, EachKeypadExpectsItsCode) {
  // First and last digit that each of the four positions can expect. The ranges below count the
  // digits between them, both ends included: position 2 runs from 6 to 9, which is four offsets, 0
  // to 3.
  const int firstDigits[4][2] = {{1, 9}, {8, 9}, {6, 9}, {0, 9}};
  const int ranges[4] = {9, 2, 4, 10};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(CDigiCodeInterface::ExpectedDigit(p, 0), firstDigits[p][0]) << p;
    EXPECT_EQ(CDigiCodeInterface::ExpectedDigit(p, ranges[p] - 1), firstDigits[p][1]) << p;
  }
  // Indexed by symbol. Symbols 7, 8 and 9 share the digit 0, and symbol 6 takes 7 besides the 3
  // listed here, which the condition below adds.
  const int symbolDigits[10] = {1, 2, 4, 5, 6, 8, 3, 0, 0, 0};
  for (int symbol = 0; symbol < 10; ++symbol) {
    for (int digit = 0; digit < 10; ++digit) {
      const bool expected = digit == symbolDigits[symbol] || (symbol == 6 && digit == 7);
      EXPECT_EQ(CDigiCode2Interface::Accepts(symbol, digit), expected) << symbol << " " << digit;
    }
  }
  // Keys are numbered from 0 but start at the digit 1: key 0 gives 1, key 8 gives 9, and the last
  // key gives 0.
  for (int key = 0; key < 10; ++key) EXPECT_EQ(CKeypadInterface::KeyDigit(key), key == 9 ? 0 : key + 1);
  std::string set;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (CDigiCode3Interface::IsSetLetter(letter)) set += letter;
  }
  EXPECT_EQ(set, "ABENRTV") << "the letters of Brevant";
}

// Enters the digits through the key that gives each.
void Enter(CKeypadInterface& pad, const std::vector<int>& digits) {
  // The reverse of KeyDigit: 5 is key 4 and 0 is key 9. CountKey is called directly, so no pointer
  // moves and no frame runs between digits.
  for (int digit : digits) pad.CountKey(digit == 0 ? 9 : digit - 1);
}

TEST_F(ModuleScreen, TheDigitKeypadWinsWithTheClueAndResetsAfterAWrongCode) {
  BootGame();
  Start("DigiCode");
  auto* pad = Current<CDigiCodeInterface>();
  ASSERT_NE(pad, nullptr);
  EXPECT_FALSE(pad->HasRobot()) << "the global is nil";
  // Wrong whatever offsets were drawn, since the first position never expects 0; the fourth digit
  // is what brings the result.
  Enter(*pad, {0, 0, 0, 5});
  EXPECT_TRUE(pad->IsPending());
  EXPECT_FALSE(pad->IsSolved());
  Wait(4900);
  EXPECT_TRUE(pad->IsPending()) << "the lamps show the result for 5000 ms";
  // The two waits bracket the limit: 4900 ms is short of 5000 and 5200 is past it.
  Wait(300);
  EXPECT_FALSE(pad->IsPending());
  EXPECT_EQ(pad->GetEnteredCount(), 0);
  std::vector<int> code;
  // The offsets are read from the pad after the reset, so the code is right even if the pad has
  // drawn new ones.
  for (int p = 0; p < 4; ++p) code.push_back(CDigiCodeInterface::ExpectedDigit(p, pad->Offset(p)));
  Enter(*pad, code);
  EXPECT_TRUE(pad->IsSolved());
  EXPECT_EQ(pad->EndValue(), 1);
  EXPECT_EQ(MainCalls("AddBonus"), std::vector<std::string>{"AddBonus 10 2000"});
  // Past the 5000 ms of lamps once more; this time the pad was solved, so it ends instead of
  // resetting.
  Wait(5200);
  EXPECT_EQ(Game().GetRunningModule(), nullptr) << "solved, it stops itself";
}

TEST_F(ModuleScreen, TheGuardRobotStopsTheDigitKeypadAfter5000Ms) {
  BootGame();
  // Set before Start, so that the pad finds the global when it starts.
  Game().GetScriptManager()->DoString("bRobotSentinellePresent = 1");
  Start("DigiCode");
  auto* pad = Current<CDigiCodeInterface>();
  ASSERT_NE(pad, nullptr);
  EXPECT_TRUE(pad->HasRobot());
  EXPECT_EQ(pad->EndValue(), -1) << "not found in time";
  // No key is pressed in this test, so time alone ends the module: still running short of 5000 ms,
  // gone after it.
  Wait(4900);
  EXPECT_EQ(RunningModule(), "DigiCode");
  Wait(300);
  EXPECT_EQ(Game().GetRunningModule(), nullptr);
}

TEST_F(ModuleScreen, TheSymbolKeypadTakesThreeOrSevenForSymbolSix) {
  BootGame();
  for (int last : {3, 7}) {
    Start("DigiCode2");
    auto* pad = Current<CDigiCode2Interface>();
    ASSERT_NE(pad, nullptr);
    // The test depends on the last position showing symbol 6, the one symbol with two accepted
    // digits.
    EXPECT_EQ(pad->Symbol(3), 6);
    std::vector<int> code;
    const int symbolDigits[10] = {1, 2, 4, 5, 6, 8, 3, 0, 0, 0};
    for (int p = 0; p < 3; ++p) code.push_back(symbolDigits[pad->Symbol(p)]);
    code.push_back(last);
    Enter(*pad, code);
    EXPECT_TRUE(pad->IsSolved()) << last;
    // Stops the solved pad at once, without its 5000 ms of lamps, so that the second digit gets a
    // new pad.
    Game().StopPuzzleIm();
    FinishTransition();
  }
}

TEST_F(ModuleScreen, TheLetterKeypadNeedsTheOneKeyOfTheSetAfterEachDigit) {
  BootGame();
  Start("DigiCode3");
  auto* pad = Current<CDigiCode3Interface>();
  ASSERT_NE(pad, nullptr);
  const int digits[4] = {1, 8, 6, 0};
  for (int p = 0; p < 4; ++p) {
    ASSERT_TRUE(pad->IsDigitTurn());
    // A digit hands the turn to the letters, so the letters are looked at after it.
    Enter(*pad, {digits[p]});
    int setKeys = 0;
    for (int key = 0; key < 10; ++key) setKeys += CDigiCode3Interface::IsSetLetter(pad->KeyLetter(key)) ? 1 : 0;
    EXPECT_EQ(setKeys, 1) << "exactly one key shows a letter of the set";
    EXPECT_TRUE(CDigiCode3Interface::IsSetLetter(pad->KeyLetter(pad->GoodKey())));
    // A decoy at the last position fails the code.
    pad->CountKey(p == 3 ? (pad->GoodKey() + 1) % 10 : pad->GoodKey());
  }
  // The result is shown after the fourth pair, right or wrong, and three good letters do not make
  // up for the last.
  EXPECT_TRUE(pad->IsPending());
  EXPECT_FALSE(pad->IsSolved());
}

// A point near the lower right corner of key k on a pad whose keys lie in
// two rows of five, at (x, y) and `pitchX`, `pitchY` apart: a pitch a few
// pixels off misses it.
constexpr int kKeyInset = ModuleHarness::kButtonSize - 4;
// Key 9 of the symbol keypad is in column 4 of row 1, so its point is x = 300 + 200 + 36 = 536, y
// = 100 + 50 + 36 = 186. An error in the pitch counts four times in that column, while the point
// lies 4 pixels from the key's edge.
int KeyX(int key, int x, int pitchX) { return x + pitchX * (key % 5) + kKeyInset; }
int KeyY(int key, int y, int pitchY) { return y + pitchY * (key / 5) + kKeyInset; }
int KeyOf(int digit) { return digit == 0 ? 9 : digit - 1; }

TEST_F(ModuleScreen, TheSymbolKeypadOpensToTheDigitsOfItsSymbolsClickedOnItsKeys) {
  const int symbolDigits[10] = {1, 2, 4, 5, 6, 8, 3, 0, 0, 0};
  BootGame();
  // Each seed shows other symbols.
  for (uint32_t seed : {1u, 7u, 12u}) {
    SCOPED_TRACE(seed);
    // Seeded before Start, so that the symbols the new pad draws follow from this seed.
    plat::SharedRandom().Seed(seed);
    Main().calls.clear();
    Start("DigiCode2");
    FinishTransition();
    Frame(0, 0, false);
    auto* pad = Current<CDigiCode2Interface>();
    ASSERT_NE(pad, nullptr);
    for (int p = 0; p < 4; ++p) {
      // The digit is worked out from the symbol the pad shows; no code is written down for any
      // seed.
      const int key = KeyOf(symbolDigits[pad->Symbol(p)]);
      Click(KeyX(key, kKeypadKeysX, kKeyPitch), KeyY(key, kKeypadKeysY, kKeyPitch));
    }
    EXPECT_EQ(pad->GetEnteredCount(), 4);
    EXPECT_TRUE(pad->IsSolved());
    EXPECT_EQ(MainCalls("AddBonus"), std::vector<std::string>{"AddBonus 10 2000"});
    Game().StopPuzzleIm();
    FinishTransition();
  }
}

TEST_F(ModuleScreen, TheLetterKeypadOpensToOneEightSixZeroEachWithItsSetLetterClickedOnItsKeys) {
  // The screen places the digit keys 389, 307 pixels on, both pads' keys
  // 55 and 62 pixels apart.
  const int digitsX = kLetterPadDigitsX + 389, digitsY = kLetterPadDigitsY + 307;
  BootGame();
  // Here digitsX is -300 + 389 = 89 and digitsY is -250 + 307 = 57, so the digit 6, key 5 in
  // column 0 of row 1, is clicked at (125, 155).
  for (uint32_t seed : {1u, 5u}) {
    SCOPED_TRACE(seed);
    plat::SharedRandom().Seed(seed);
    Main().calls.clear();
    Start("DigiCode3");
    FinishTransition();
    Frame(0, 0, false);
    auto* pad = Current<CDigiCode3Interface>();
    ASSERT_NE(pad, nullptr);
    for (int digit : {1, 8, 6, 0}) {
      ASSERT_TRUE(pad->IsDigitTurn());
      Click(KeyX(KeyOf(digit), digitsX, 55), KeyY(KeyOf(digit), digitsY, 62));
      ASSERT_FALSE(pad->IsDigitTurn()) << "the digit " << digit << " was counted";
      // GoodKey is read after the digit's click, when the pad waits for a letter.
      Click(KeyX(pad->GoodKey(), kLetterPadLettersX, 55), KeyY(pad->GoodKey(), kLetterPadLettersY, 62));
    }
    // Eight clicks make four entries: a digit and its letter count as one.
    EXPECT_EQ(pad->GetEnteredCount(), 4);
    EXPECT_TRUE(pad->IsSolved());
    EXPECT_EQ(MainCalls("AddBonus"), std::vector<std::string>{"AddBonus 10 2000"});
    Game().StopPuzzleIm();
    FinishTransition();
  }
}

// ---- Message box ----

TEST_F(ModuleScreen, AMessageBoxShowsItsButtonsAndAnswersOnlyOnceOpen) {
  BootGame();
  // The message's text id comes first, then one for each of three buttons, with -1 for a button
  // left out: "Really?" with "No" on the third.
  EXPECT_STREQ(Game().Command("MsgBox", "12 -1 -1 40"), "1");
  RunFrames(1);
  EXPECT_EQ(RunningModule(), "MsgBox");
  auto* box = Current<CMsgBoxInterface>();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->GetPanel(), nullptr);
  std::vector<std::string> names;
  for (const CWidget* widget : box->GetPanel()->GetChildren()) names.push_back(widget->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"MsgBox_Button3", "MsgBox_Txt"}));
  CWidget* button = box->GetPanel()->FindByName("MsgBox_Button3");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(dynamic_cast<CButtonItem2*>(button->GetItem())->GetSprItem()->GetFileName(), "Spr\\I_popup_non.SPR");
  EXPECT_GT(button->GetX(), 0.5f) << "the third button stands on the right";

  // Throws away what was heard up to here, so the next call answers for the release alone.
  InterfaceEvents();
  box->Notify(button, kWidgetRelease, 1);
  EXPECT_EQ(InterfaceEvents(), "") << "no answer in the first 500 ms";
  // Forty frames of 1/60 s are about 667 ms, past the 500 ms in which the box takes no answer.
  RunFrames(40);
  ASSERT_TRUE(box->IsReady());
  box->Notify(button, kWidgetRelease, 2);
  EXPECT_EQ(InterfaceEvents(), "INTERFACE:MsgBox_Button3:Clic:0;") << "the right button answers too";
  // A click of the mouse in the middle of the button answers the same way;
  // the button is placed in fractions of the panel.
  const CWidget* panel = box->GetPanel();
  // A child's place is a fraction of its parent, so it is scaled by the panel before the screen.
  // With a panel at 0.3, 0.4 wide, and a button at 0.6, 0.2 wide, the middle is 0.3 + 0.4 * 0.7 =
  // 0.58 of the screen.
  const float x = panel->GetX() + panel->GetWidth() * (button->GetX() + button->GetWidth() / 2);
  const float y = panel->GetY() + panel->GetHeight() * (button->GetY() + button->GetHeight() / 2);
  Click(int(x * Game().GetScreenWidth()), int(y * Game().GetScreenHeight()));
  EXPECT_EQ(InterfaceEvents(), "INTERFACE:MsgBox_Button3:Clic:0;");
  // Answering has not closed the box, which has just answered twice; it goes when it is stopped.
  Game().StopPuzzle();
  RunFrames(1);
  EXPECT_EQ(Game().GetRunningModule(), nullptr);
}

TEST_F(ModuleScreen, AMessageBoxWithoutItsNumbersShowsNothing) {
  BootGame();
  // The command still answers "1" and the box opens with its panel, which simply stays empty.
  EXPECT_STREQ(Game().Command("MsgBox", ""), "1");
  RunFrames(1);
  auto* box = Current<CMsgBoxInterface>();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->GetPanel(), nullptr);
  EXPECT_TRUE(box->GetPanel()->GetChildren().empty()) << "no message and no button";
}

// ---- Close-up viewer ----

TEST_F(ModuleScreen, TheCloseUpViewerTakesItsCommandsAndPages) {
  BootGame();
  Start("ZoomCoffre");
  auto* viewer = Current<CZoomerInterface>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(RunningModule(), "TW9Zoomer");
  // The answer is "0" whether or not the text was taken: "0" and "abc" are no text ids and are
  // left out of the list checked below.
  for (const char* text : {"0", "abc", "7", "8", "9"}) EXPECT_STREQ(viewer->Command("AddText", text), "0");
  EXPECT_EQ(viewer->GetTexts(), (std::vector<int>{7, 8, 9}));
  EXPECT_STREQ(viewer->Command("ResetText", ""), "0");
  EXPECT_EQ(viewer->GetTexts().size(), 3u) << "the list lasts as long as the screen";
  EXPECT_FALSE(viewer->SetBackground("Jpg\\Missing.jpg"));
  EXPECT_STREQ(viewer->Command("SetBackground", "Jpg\\Missing.jpg"), "0");
  Main().calls.clear();
  // Shows the first text of the list, id 7.
  viewer->Command("DisplayText", "");
  EXPECT_EQ(MainCalls("DisplayTextById"), std::vector<std::string>{"DisplayTextById 7 2"});
  for (const char* name : {"TxtPgUp", "TxtUp", "TxtDown", "TxtPgDown"}) {
    const CWidget* button = Main().FindWidget(name);
    EXPECT_TRUE(button->IsVisible()) << name << ": two texts or more show the page buttons";
    EXPECT_TRUE(button->GetItem()->IsVisible()) << name << ": with their buttons, which draw them";
  }

  // The page buttons' enabled states after each release: PgUp, Up, Down, PgDown.
  struct Case {
    const char* button;
    int page;
    bool enabled[4];
  };
  // The rows are one sequence, each starting from the page the last one left, from page 0 of
  // three. The upper two buttons are off on the first page and the lower two on the last; a
  // further TxtDown on page 2 stays there.
  const Case cases[] = {
      {"TxtDown", 1, {true, true, true, true}},
      {"TxtPgDown", 2, {true, true, false, false}},
      {"TxtDown", 2, {true, true, false, false}},
      {"TxtUp", 1, {true, true, true, true}},
      {"TxtPgUp", 0, {false, false, true, true}},
  };
  const char* const buttons[4] = {"TxtPgUp", "TxtUp", "TxtDown", "TxtPgDown"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Sent straight to the viewer, so even a disabled button's release arrives and the page limits
    // have to hold by themselves.
    viewer->Notify(Main().FindWidget(c.button), kWidgetRelease, 1);
    EXPECT_EQ(viewer->GetPage(), c.page);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Main().FindWidget(buttons[i])->IsEnabled(), c.enabled[i]) << buttons[i];
  }
  viewer->Notify(Main().FindWidget("BackToGame"), kWidgetRelease, 1);
  RunFrames(1);
  EXPECT_EQ(Game().GetRunningModule(), nullptr) << "the back button's release stops the viewer";
}

TEST_F(ModuleScreen, APuzzleBorrowsTheBarAndGivesItBack) {
  BootGame();
  CWidget* bar = Main().FindWidget("BaseInterf");
  CWidget* back = Main().FindWidget("BackToGame");
  ASSERT_NE(bar, nullptr);
  // Hidden first, so that both changes can be seen: borrowing shows the button, giving back
  // restores the hidden state.
  back->SetVisible(false);
  Start("Taquin");
  auto* screen = Current<CTaquinInterface>();
  ASSERT_NE(screen, nullptr);
  EXPECT_TRUE(screen->GetRoot()->Contains(bar)) << "the bar joins the puzzle's screen";
  EXPECT_TRUE(back->IsVisible());
  Main().calls.clear();
  screen->Notify(back, kWidgetPress, 2);
  // The whole list is compared, so a press plays the sound and asks nothing else of the main
  // interface.
  EXPECT_EQ(Main().calls, std::vector<std::string>{"PlayBackSound"});
  Game().StopPuzzle();
  RunFrames(1);
  EXPECT_TRUE(Main().GetRoot()->Contains(bar)) << "and goes back";
  EXPECT_FALSE(back->IsVisible()) << "as it was";
}

TEST_F(ModuleScreen, AKeypadStopsOnTheBackButtonsRelease) {
  BootGame();
  Start("DigiCode2");
  auto* pad = Current<CDigiCode2Interface>();
  ASSERT_NE(pad, nullptr);
  // Emptied first; the stub scripts all write to heard, so the empty answer at the end covers the
  // pad's own script as well as the main interface's.
  InterfaceEvents();
  pad->Notify(Main().FindWidget("BackToGame"), kWidgetRelease, 2);
  RunFrames(1);
  EXPECT_EQ(Game().GetRunningModule(), nullptr);
  EXPECT_EQ(InterfaceEvents(), "") << "no Clic reaches a script";
}

// Each progress step turns the hourglass one frame on, round to the first
// after the last.
TEST_F(ModuleScreen, TheProgressBarTurnsTheHourglassRoundItsFrames) {
  // Added before BootGame, which builds the data folder.
  AddGameFile("Spr\\sablier.SPR", SquareSprite(3, 40, 0, 0));
  BootGame();
  auto* hourglass = new CSprItem;
  ASSERT_TRUE(hourglass->Create("SprSablier", "Spr\\sablier.SPR", 0, 0, 0, 800, 600, false, false));
  // The main interface is never handed the sprite; it reaches it through the game's items.
  Game().AddItem(hourglass);
  // The sprite starts on frame 0, so the first step shows 1, and with three frames the third step
  // is back at 0. Two rounds show that the turn repeats.
  for (const int frame : {1, 2, 0, 1, 2, 0}) {
    EXPECT_EQ(Main().Command("UpdateProgressBar", ""), nullptr);
    EXPECT_EQ(hourglass->GetFrame(), frame);
  }
}

// ---- Script functions ----

TEST_F(ModuleScreen, TheModuleScriptFunctionsAnswerWithoutAModule) {
  BootGame();
  CScriptManager& scripts = *Game().GetScriptManager();
  EXPECT_EQ(ScriptValue("GetPuzzle()"), "''") << "never nil";
  // The answers go into globals so that ScriptValue can read them one by one. An unknown name and
  // a stop with nothing running both answer 0.
  scripts.DoString("started = StartPuzzle('NoSuchModule') stopped = StopPuzzle() now = StopPuzzleIm()");
  EXPECT_EQ(ScriptValue("started"), "0");
  EXPECT_EQ(ScriptValue("stopped"), "0");
  EXPECT_EQ(ScriptValue("now"), "0");
  EXPECT_TRUE(Logged("Erreur( StopPuzzle ) : Aucun module en cours"));
  RunFrames(1);
  // The name is given in small letters, and GetPuzzle below answers with the module's own
  // spelling.
  scripts.DoString("StartPuzzle('rotate')");
  RunFrames(1);
  EXPECT_EQ(ScriptValue("GetPuzzle()"), "'Rotate'");
  EXPECT_EQ(ScriptValue("GetCurScript()"), std::to_string(Game().GetCurInterface()->GetScriptHandle()));
  scripts.DoString("PausePuzzle()");
  EXPECT_TRUE(Game().IsModulePaused());
  scripts.DoString("ResumePuzzle()");
  EXPECT_FALSE(Game().IsModulePaused());
  // No frame follows: unlike StopPuzzle, this has ended the module by the time it returns.
  scripts.DoString("StopPuzzleIm()");
  EXPECT_EQ(ScriptValue("GetPuzzle()"), "''");
}

}  // namespace
}  // namespace gameboot
