/*
 * Exercises three puzzle boards through their public calls: one that rotates two-by-two blocks of
 * tiles, one that turns whole rows and columns of pipe pieces, and one where pieces are dragged
 * and turned with a pointer. Each test builds its own board, so nothing carries over between
 * tests. Those that call Reset depend on its fixed start layout: the expected lists pin that
 * layout, and the move sequences are worked out from it, so changing a start layout invalidates
 * both. Table-driven tests rebuild the board for each case, so cases cannot affect one another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "game/Circuit.h"
#include "game/Rotate.h"
#include "game/Taquin.h"

namespace {

// Widening to int lets cells compare with plain int lists and makes failures print numbers,
// because int8_t is a character type and would be printed as one.
template <size_t N>
std::vector<int> AsInts(const std::array<int8_t, N>& cells) {
  return std::vector<int>(cells.begin(), cells.end());
}

// ---- Taquin ----

TEST(TaquinBoard, StartsFromTheSameScrambledArrangement) {
  CTaquinBoard board;
  board.Reset();
  const std::vector<int> expected = {0, 1, 2, 3, 4, 6, 13, 14, 7, 9, 11, 21, 8, 10, 19,
                                     5, 16, 17, 12, 18, 15, 20, 22, 23, 24};
  EXPECT_EQ(AsInts(board.Cells()), expected);
  EXPECT_FALSE(board.IsSolved());
}

TEST(TaquinBoard, TheEightUndoPressesSolveIt) {
  CTaquinBoard board;
  board.Reset();
  // Each pair is column then row of a button, which turns the two-by-two block whose top-left cell
  // is column + 5 * row. Blocks overlap, so order matters: (2, 1) turns cells 7, 8, 12 and 13,
  // while (1, 1) shares cells 7 and 12 with it.
  const int undo[8][2] = {{2, 1}, {0, 2}, {1, 1}, {0, 3}, {2, 1}, {3, 2}, {2, 1}, {0, 1}};
  for (const auto& button : undo) board.Press(button[0], button[1]);
  EXPECT_TRUE(board.IsSolved());
  // Stricter than IsSolved, which ignores the border: here all 25 tiles must be home.
  for (int cell = 0; cell < CTaquinBoard::kCells; ++cell) EXPECT_EQ(board.Tile(cell), cell);
  // Marks are indexed column + 4 * row, since a five-wide board has only four blocks across.
  EXPECT_EQ(board.Mark(2 + 1 * 4), 3) << "button (2, 1) was pressed three times";
}

TEST(TaquinBoard, FourPressesOnOneButtonBringTheBlockAndMarkBack) {
  CTaquinBoard board;
  board.Reset();
  const auto before = board.Cells();
  board.Press(1, 2);
  // Button (1, 2) has its top-left cell at 1 + 5 * 2 = 11, so its block is cells 11, 12, 16 and
  // 17, and one press turns it clockwise.
  EXPECT_EQ(board.Tile(11), before[16]) << "the bottom-left tile moves up to the top-left";
  EXPECT_EQ(board.Tile(12), before[11]) << "the top-left tile moves right";
  // Three more presses make four quarter turns, a full circle. The mark counts presses modulo
  // four, so it wraps to 0 as well.
  for (int i = 0; i < 3; ++i) board.Press(1, 2);
  EXPECT_EQ(board.Cells(), before);
  EXPECT_EQ(board.Mark(1 + 2 * 4), 0);
}

TEST(TaquinBoard, OnlyTheNineInnerCellsCount) {
  CTaquinBoard board;
  std::array<int8_t, CTaquinBoard::kCells> cells{};
  for (int cell = 0; cell < CTaquinBoard::kCells; ++cell) cells[size_t(cell)] = int8_t(cell);
  // Cells 0 and 24 are opposite corners, outside the inner three-by-three square, so the swap must
  // not matter. Cells 12 and 13, swapped below, are both inside it.
  std::swap(cells[0], cells[24]);
  board.SetCells(cells);
  EXPECT_TRUE(board.IsSolved()) << "two border tiles swapped";
  std::swap(cells[12], cells[13]);
  board.SetCells(cells);
  EXPECT_FALSE(board.IsSolved());
}

// ---- Circuit ----

struct Turn {
  // True makes index a column number, false a row number.
  bool column;
  int index;
};

// Replays turns on the start board, refreshing the power after each one. With an empty list
// UpdatePower never runs, so the caller sees the state exactly as Reset left it.
CCircuitBoard TurnedStart(const std::vector<Turn>& turns) {
  CCircuitBoard board;
  board.Reset();
  for (const Turn& turn : turns) {
    turn.column ? board.TurnColumn(turn.index) : board.TurnRow(turn.index);
    board.UpdatePower();
  }
  return board;
}

TEST(CircuitBoard, StartsScrambledWithNoLampLit) {
  const CCircuitBoard board = TurnedStart({});
  const std::vector<int> expected = {2, 3, 1, 3, 8, 1, 8, 2, 10, 1, 7, 0, 2, 0, 0, 2, 9, 1, 2, 0, 7, 0, 2, 3, 11};
  EXPECT_EQ(AsInts(board.Cells()), expected);
  for (int row = 0; row < CCircuitBoard::kSide; ++row) EXPECT_FALSE(board.IsLampLit(row)) << row;
}

TEST(CircuitBoard, TurnSequencesThatLightEveryLamp) {
  struct Case {
    const char* why;
    std::vector<Turn> turns;
    bool solvedBoard;
  };
  // A turn moves each piece in the line to the next value within its group of four (0-3, 4-7,
  // 8-11), wrapping at the end. In the first case cell 0 lies in column 0 and row 0, so it goes 2,
  // 3, 0; cell 4 gets two column turns and one row turn, going 8, 9, 10, 11.
  const Case cases[] = {
      {"column 0, column 4 twice, row 0, row 3 undo the scramble",
       {{true, 0}, {true, 4}, {true, 4}, {false, 0}, {false, 3}},
       true},
      {"column 0, rows 0, 1 and 3 light all five on another board",
       {{true, 0}, {false, 0}, {false, 1}, {false, 3}},
       false},
  };
  const std::vector<int> solved = {0, 0, 2, 0, 11, 2, 8, 2, 10, 3, 4, 0, 2, 0, 2, 0, 10, 2, 3, 3, 4, 0, 2, 3, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CCircuitBoard board = TurnedStart(c.turns);
    EXPECT_TRUE(board.AllLampsLit());
    // Comparing the match with a flag lets one line check both cases: winning depends on the
    // lamps, not on reaching this particular arrangement.
    EXPECT_EQ(AsInts(board.Cells()) == solved, c.solvedBoard);
  }
}

TEST(CircuitBoard, PowerFlowsOnlyBetweenFacingOpenings) {
  // Straight pipes left-right along row 2 carry the source to lamp 2 alone.
  std::array<int8_t, CCircuitBoard::kCells> cells{};
  cells.fill(5);  // up-down pipes everywhere
  // Cells 10 to 14 are row 2. The source enters at the right end, cell 14, and lamp 2 sits at the
  // left end.
  for (int column = 0; column < 5; ++column) cells[size_t(10 + column)] = 4;
  CCircuitBoard board;
  board.SetCells(cells);
  EXPECT_TRUE(board.UpdatePower()) << "a lamp came on";
  for (int row = 0; row < 5; ++row) EXPECT_EQ(board.IsLampLit(row), row == 2) << row;
  EXPECT_FALSE(board.IsPowered(7)) << "the pipe above opens up and down, not towards row 2's right-left pipe";
  // The result reports a lamp going from off to on, not a lamp being lit: lamp 2 is still on here,
  // yet the answer is false.
  EXPECT_FALSE(board.UpdatePower()) << "no lamp came on that was off";

  cells[14] = 5;  // the source cell no longer opens to the right
  board.SetCells(cells);
  board.UpdatePower();
  // Power left from the previous layout must be gone too, so every cell is checked, not just row
  // 2.
  for (int cell = 0; cell < CCircuitBoard::kCells; ++cell) EXPECT_FALSE(board.IsPowered(cell)) << cell;
}

TEST(CircuitBoard, OpeningsFollowTheTable) {
  // One bit per side: value 4, the left-right pipe, has bits 0 and 1, and value 5, the up-down
  // pipe, has bits 2 and 3. Values 0-3 open on three sides, and 8-11 are corners with one bit from
  // each pair. Straight pipes repeat after two turns, so 4 and 6 share a mask, as do 5 and 7.
  const uint8_t expected[12] = {0x0b, 0x0d, 0x07, 0x0e, 0x03, 0x0c, 0x03, 0x0c, 0x09, 0x05, 0x06, 0x0a};
  for (int value = 0; value < 12; ++value) EXPECT_EQ(CCircuitBoard::Openings(value), expected[value]) << value;
  EXPECT_EQ(CCircuitBoard::Openings(12), 0) << "no piece";
  EXPECT_EQ(CCircuitBoard::Openings(-1), 0);
}

// ---- Rotate ----

CRotateBoard::Input At(int place, int slot, int x, int y, bool down, bool wasDown) {
  // A place or slot of -1 means the pointer is over none. The two button flags encode the phase:
  // down without wasDown is a press, both together a hold, and wasDown without down a release.
  CRotateBoard::Input input;
  input.place = place;
  input.traySlot = slot;
  input.px = x;
  input.py = y;
  input.down = down;
  input.wasDown = wasDown;
  return input;
}

TEST(RotateBoard, StartsWithElevenTurnedPiecesAndFiveInTheTray) {
  CRotateBoard board;
  board.Reset();
  // Piece numbers are four times their home place, and -1 marks an empty place. The empty places
  // 0, 3, 5, 10 and 13 are the homes of the tray pieces 0, 12, 20, 40 and 52.
  const int pieces[16] = {-1, 4, 8, -1, 16, -1, 24, 28, 32, 36, -1, 44, 48, -1, 56, 60};
  const int turns[16] = {-1, 1, 1, -1, 1, -1, 2, 3, 2, 0, -1, 1, 0, -1, 3, 2};
  for (int place = 0; place < 16; ++place) {
    EXPECT_EQ(board.PieceAt(place), pieces[place]) << place;
    EXPECT_EQ(board.TurnAt(place), turns[place]) << place;
  }
  const int tray[5] = {0, 12, 20, 40, 52}, trayTurns[5] = {1, 2, 3, 1, 2};
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(board.TrayPiece(slot), tray[slot]);
    EXPECT_EQ(board.TrayTurn(slot), trayTurns[slot]);
  }
}

TEST(RotateBoard, AHeldPieceMovesOnlyPastFivePixels) {
  struct Case {
    int dx, dy;
    bool picked;
  };
  // The limit applies to each axis separately: (-5, -5) is about seven pixels away in a straight
  // line but still does not pick the piece up.
  const Case cases[] = {{5, 0, false}, {0, 5, false}, {-5, -5, false}, {6, 0, true}, {0, -6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    CRotateBoard board;
    board.Reset();
    board.SetPlace(3, 12, 0);  // a loose piece put into a movable place
    board.Step(At(3, -1, 100, 100, true, false));
    board.Step(At(3, -1, 100 + c.dx, 100 + c.dy, true, true));
    EXPECT_EQ(board.IsDragging(), c.picked);
    EXPECT_EQ(board.PieceAt(3), c.picked ? -1 : 12);
  }
}

TEST(RotateBoard, AClickTurnsOnTheReleaseAndAFixedPieceIsNeverPickedUp) {
  CRotateBoard board;
  board.Reset();
  EXPECT_FALSE(board.Step(At(1, -1, 10, 10, true, false)).turned) << "nothing on the press";
  // Moving 30 pixels on each axis is far past the drag limit, yet the release still counts as a
  // click because the fixed piece stayed put.
  board.Step(At(1, -1, 40, 40, true, true));
  EXPECT_FALSE(board.IsDragging()) << "place 1 is not movable";
  const CRotateBoard::Outcome release = board.Step(At(1, -1, 40, 40, false, true));
  EXPECT_TRUE(release.turned);
  EXPECT_EQ(release.sound, CRotateBoard::Sound::kTurn);
  EXPECT_EQ(board.TurnAt(1), 2);
}

// Every piece of the sixteen lies once on the board or in the tray.
testing::AssertionResult NoPieceIsLostOrDoubled(const CRotateBoard& board) {
  // Only places and tray slots are read, so a piece being dragged would count as lost; call this
  // once the drag has ended.
  std::vector<int> pieces;
  for (int place = 0; place < 16; ++place) pieces.push_back(board.PieceAt(place));
  for (int slot = 0; slot < 5; ++slot) pieces.push_back(board.TrayPiece(slot));
  std::sort(pieces.begin(), pieces.end());
  pieces.erase(std::remove(pieces.begin(), pieces.end(), -1), pieces.end());
  for (int n = 0; n < 16; ++n) {
    // After sorting and dropping the empties, entry n should be 4 * n. If 24 were lost and 20
    // doubled, entry 6 would be 20 instead of 24. The size test comes first so that a short list
    // is never read past its end.
    if (n >= int(pieces.size()) || pieces[size_t(n)] != 4 * n) return testing::AssertionFailure() << "piece " << n;
  }
  return testing::AssertionSuccess();
}

// Tray slot 0 is emptied first (its piece put in place 0); then the piece of
// slot 2 is picked up and released over each target.
TEST(RotateBoard, ATrayPieceIsPickedUpOnThePressAndDroppedOrSentBack) {
  enum Where { kPlace, kSlot };
  struct Case {
    const char* why;
    int place, slot;
    Where endsIn;
    int at;
    CRotateBoard::Sound sound;
  };
  const Case cases[] = {
      {"an empty place takes it", 3, -1, kPlace, 3, CRotateBoard::Sound::kPose},
      {"a full place sends it back", 1, -1, kSlot, 2, CRotateBoard::Sound::kNone},
      {"nothing under the pointer sends it back", -1, -1, kSlot, 2, CRotateBoard::Sound::kNone},
      {"an empty tray slot takes it", -1, 0, kSlot, 0, CRotateBoard::Sound::kPose},
      {"a full tray slot sends it back", -1, 4, kSlot, 2, CRotateBoard::Sound::kNone},
      {"its own slot takes it back", -1, 2, kSlot, 2, CRotateBoard::Sound::kPose},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CRotateBoard board;
    board.Reset();
    board.Step(At(-1, 0, 0, 0, true, false));
    board.Step(At(0, -1, 0, 0, false, true));
    // The empty-slot case needs this gap, so a failed setup ends the test here rather than giving
    // misleading results later.
    ASSERT_EQ(board.TrayPiece(0), -1);
    const CRotateBoard::Outcome over = board.Step(At(-1, 2, 0, 0, true, false));
    EXPECT_TRUE(over.overTray);
    ASSERT_TRUE(board.IsDragging()) << "no threshold in the tray";
    EXPECT_EQ(board.TrayPiece(2), -1);
    // A full target is refused silently, while the piece's own slot counts as empty during the
    // drag and so accepts it with the pose sound.
    const CRotateBoard::Outcome drop = board.Step(At(c.place, c.slot, 0, 0, false, true));
    EXPECT_EQ(drop.sound, c.sound);
    EXPECT_FALSE(board.IsDragging());
    // Piece 20 with turn 3 is what slot 2 holds after Reset, so both values must arrive together
    // wherever the piece ends up.
    EXPECT_EQ(c.endsIn == kPlace ? board.PieceAt(c.at) : board.TrayPiece(c.at), 20);
    EXPECT_EQ(c.endsIn == kPlace ? board.TurnAt(c.at) : board.TrayTurn(c.at), 3) << "the turn goes with it";
    EXPECT_TRUE(NoPieceIsLostOrDoubled(board));
  }
}

TEST(RotateBoard, SolvedWhenEveryPlaceHoldsItsPieceUnturnedPlaceTenAlsoAtAHalfTurn) {
  CRotateBoard board;
  board.Reset();
  for (int place = 0; place < 16; ++place) board.SetPlace(place, 4 * place, 0);
  EXPECT_TRUE(board.IsSolved());
  board.SetPlace(10, 40, 2);
  EXPECT_TRUE(board.IsSolved());
  board.SetPlace(10, 40, 1);
  EXPECT_FALSE(board.IsSolved());
  // Putting place 10 right again leaves place 5 as the only possible cause of the next failure.
  board.SetPlace(10, 40, 0);
  board.SetPlace(5, 4 * 6, 0);
  EXPECT_FALSE(board.IsSolved()) << "a piece in another's place";
}

// The board kept in the script global is taken only as one letter a cell,
// each tile once; anything else leaves the board as it was.
TEST(TaquinBoard, TakesOnlyABoardOfEachTileOnce) {
  const std::string solved = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  struct Case {
    std::string text;
    bool taken;
  } const cases[] = {
      {solved, true},
      {"YXWVUTSRQPONMLKJIHGFEDCBA", true},
      {"ABCDEFGHIJKLMNOPQRSTUVWXZ", false},  // a tile past the last one
      {"ABCDEFGHIJKLMNOPQRSTUVWX@", false},  // a tile before the first one
      {"ABCDEFGHIJKLMNOPQRSTUVWXX", false},  // a tile twice
      {"ABCDEFGHIJKLMNOPQRSTUVWX", false},
      {solved + "Y", false},
      {"", false},
  };
  for (const Case& c : cases) {
    CTaquinBoard board;
    board.Reset();
    const std::string before = board.ToText();
    EXPECT_EQ(board.FromText(c.text), c.taken) << c.text;
    // A refused text must leave the board untouched, with no partly copied cells, and a taken one
    // must read back unchanged.
    EXPECT_EQ(board.ToText(), c.taken ? c.text : before) << c.text;
  }
}

}  // namespace
