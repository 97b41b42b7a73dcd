/*
 * Runs a puzzle of pipe pieces turned by whole columns and rows. Play notes the clicked handle,
 * StepTurn animates it over the next frames and then turns the board, and only after that is the
 * power worked out again. Power spreads from the source through pieces that open towards each
 * other, and the puzzle is won when all five lamps on the left edge are lit. The board holds the
 * rules alone; the screen class adds timing, sound and drawing.
 */
#include "game/Circuit.h"

#include <algorithm>

#include "scene/SprItem.h"

namespace {

const ModuleRow kCircuitRow{"Circuit", "scp\\Circuit.scp", "scp\\CircuitInterface.scp"};

// In the order of the sprites in kCircuitScreen.
enum CircuitSprite { kHandles, kPieces, kLamps };

const PuzzleScreenLayout kCircuitScreen{
    "Circuit",
    "Jpg\\P_circuit_fond.jpg",
    {{"boutonspr", "Spr\\P_circuit_bouton.spr"},
     {"rotatespr", "Spr\\P_circuit.spr"},
     {"boutonspr", "Spr\\P_circuit_diodes.spr"}},
    {{"Turn1", "WAV\\P3_boutons_turn_1.wav"},
     {"Turn3", "WAV\\P3_boutons_turn_3.wav"},
     {"Turn2", "WAV\\P3_boutons_turn_2.wav"},
     {"Gagne", "WAV\\P3_boutons_win.wav"},
     {"LampeOk", "WAV\\P3_boutons_ok.wav"}},
    PuzzleScreenLayout::Teardown::kNotifyAfterEnd};

// Bit 1 right, 2 left, 4 up, 8 down, by piece value.
constexpr uint8_t kOpenings[12] = {0x0b, 0x0d, 0x07, 0x0e, 0x03, 0x0c, 0x03, 0x0c, 0x09, 0x05, 0x06, 0x0a};
// Row by row. The source's cell is index 2 * 5 + 4 = 14 and holds 2, whose openings 0x07 include
// the right side that the source needs.
constexpr int8_t kSolvedBoard[CCircuitBoard::kCells] = {0, 0, 2, 0, 11, 2, 8, 2, 10, 3, 4, 0, 2,
                                                         0, 2, 0, 10, 2, 3, 3, 4, 0, 2, 3, 9};
constexpr int kSourceColumn = 4;
constexpr int kSourceRow = 2;
constexpr int kCellPitch = 69;
constexpr int kHandlePitch = 67;
constexpr int kRowHandleX = 343;
constexpr int kRowHandleY = 78;
// These two follow the sixteen mark frames, 0 to 15, in the handles' sprite.
constexpr int kUnpoweredFrame = 16;
constexpr int kPoweredFrame = 17;
constexpr uint32_t kTurnStepMs = 100;
constexpr int kLastTurnStep = 4;
const char* const kTurnSounds[3] = {"Turn1", "Turn2", "Turn3"};

size_t At(int column, int row) { return static_cast<size_t>(row * CCircuitBoard::kSide + column); }

}  // namespace

uint8_t CCircuitBoard::Openings(int value) {
  // A value outside the table counts as a piece closed on all sides.
  return value >= 0 && value < 12 ? kOpenings[value] : 0;
}

void CCircuitBoard::Reset() {
  std::copy(std::begin(kSolvedBoard), std::end(kSolvedBoard), m_cells.begin());
  // Each scramble turn goes one step back and a click goes one step forward, so five clicks solve
  // the board: column 4 twice, column 0, row 3 and row 0 once each, in any order.
  Turn(4, -1, -1);
  Turn(0, -1, -1);
  Turn(-1, 3, -1);
  Turn(4, -1, -1);
  Turn(-1, 0, -1);
  UpdatePower();
}

// One of column and row is -1 and the other picks the line.
void CCircuitBoard::Turn(int column, int row, int steps) {
  for (int i = 0; i < kSide; ++i) {
    int8_t& piece = m_cells[column >= 0 ? At(column, i) : At(i, row)];
    const int type = piece / 4;
    // The type stays and the orientation wraps within 0 to 3. The added 4 keeps the remainder from
    // going negative: piece 8 with steps -1 gives 8 + (0 + 4 - 1) % 4 = 11.
    piece = static_cast<int8_t>(type * 4 + (piece % 4 + 4 + steps) % 4);
  }
}

bool CCircuitBoard::IsLampLit(int row) const {
  // Power in the edge cell is not enough; its piece must also open to the left.
  return m_power[At(0, row)] != 0 && (Openings(m_cells[At(0, row)]) & kLeft) != 0;
}

bool CCircuitBoard::AllLampsLit() const {
  for (int row = 0; row < kSide; ++row) {
    if (!IsLampLit(row)) return false;
  }
  return true;
}

bool CCircuitBoard::UpdatePower() {
  bool wasLit[kSide];
  // Read before the power is cleared, since the comparison at the end needs the old state.
  for (int row = 0; row < kSide; ++row) wasLit[row] = IsLampLit(row);
  m_power.fill(0);
  // Each pass that returns true has powered at least one more cell, so the loop ends after at most
  // 26 passes.
  while (PowerPass()) {
  }
  for (int row = 0; row < kSide; ++row) {
    if (!wasLit[row] && IsLampLit(row)) return true;
  }
  return false;
}

// One pass over the board, row by row: a cell takes power from a powered
// neighbour when both are open towards each other. True when a cell changed.
bool CCircuitBoard::PowerPass() {
  struct Side {
    uint8_t open, back;
    int dc, dr;
  };
  static constexpr Side kSides[4] = {{kRight, kLeft, 1, 0}, {kLeft, kRight, -1, 0}, {kUp, kDown, 0, -1},
                                     {kDown, kUp, 0, 1}};
  bool changed = false;
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const uint8_t open = Openings(m_cells[At(column, row)]);
      uint8_t& powered = m_power[At(column, row)];
      // The source feeds in from beyond the right edge, so its cell takes power only while its
      // piece opens to the right.
      if (column == kSourceColumn && row == kSourceRow && (open & kRight) != 0 && powered == 0) {
        powered = 1;
        changed = true;
      }
      for (const Side& side : kSides) {
        const int c = column + side.dc, r = row + side.dr;
        if ((open & side.open) == 0 || c < 0 || c >= kSide || r < 0 || r >= kSide) continue;
        // Cells change in place, so power can run several cells right or down in one pass; going
        // left or up takes further passes.
        if ((Openings(m_cells[At(c, r)]) & side.back) != 0 && m_power[At(c, r)] != 0 && powered == 0) {
          powered = 1;
          changed = true;
        }
      }
    }
  }
  return changed;
}

CCircuitInterface::CCircuitInterface(int width, int height, CMainInterface* main)
    : CPuzzleInterface(width, height, main, kCircuitScreen) {}

void CCircuitInterface::Start() {
  m_turningColumn = m_turningRow = -1;
  m_board.Reset();
  m_columnMarks.fill(0);
  m_rowMarks.fill(0);
  if (CSprItem* handles = Sprite(kHandles)) handles->pixelHitTest = true;
}

void CCircuitInterface::UpdatePower() {
  if (m_board.UpdatePower()) PlaySound("LampeOk");
}

int CCircuitInterface::Play(const PuzzleLatch& latch) {
  if (m_turningColumn >= 0 || m_turningRow >= 0) {
    // Clicks are ignored until the turn is over, so a single line turns at a time.
    StepTurn();
    return kArrowCursor;
  }
  for (int i = 0; i < CCircuitBoard::kSide; ++i) {
    // Column handles lie along the top and row handles down the right side: for i = 2 they are at
    // (134, 0) and (343, 212).
    const bool column = HitAt(Sprite(kHandles), 0, kHandlePitch * i, 0, latch);
    if (!column && !HitAt(Sprite(kHandles), 0, kRowHandleX, kRowHandleY + kHandlePitch * i, latch)) continue;
    if (latch.Pressed()) {
      (column ? m_turningColumn : m_turningRow) = i;
      m_animationStep = 0;
      // The turn's start shares the opening blink's time.
      m_uBlinkStart = Now();
      PlayRandomSound(kTurnSounds);
      ++m_nMoves;
    }
    return kHandCursor;
  }
  return kArrowCursor;
}

// A slow frame rate finishes the turn in fewer frames: the step grows by
// the hundreds of milliseconds passed since the click.
void CCircuitInterface::StepTurn() {
  const uint32_t elapsed = Now() - m_uBlinkStart;
  // The start time is not moved on, so later frames add more. With frames 50 ms apart the step
  // goes 0, 0, 1, 3, 5, and the 5 ends the turn.
  if (elapsed > kTurnStepMs) m_animationStep += static_cast<int>(elapsed / kTurnStepMs);
  if (m_animationStep <= kLastTurnStep) return;
  // A handle's mark steps by four frames a turn, over its sixteen.
  if (m_turningColumn >= 0) {
    m_board.TurnColumn(m_turningColumn);
    int& mark = m_columnMarks[static_cast<size_t>(m_turningColumn)];
    mark = (mark + 4) % 16;
  } else {
    m_board.TurnRow(m_turningRow);
    int& mark = m_rowMarks[static_cast<size_t>(m_turningRow)];
    mark = (mark + 4) % 16;
  }
  // Until here the screen shows the power from before the turn.
  UpdatePower();
  m_turningColumn = m_turningRow = -1;
}

// Five clicks give 10; from the tenth click on it stays at 5.
int CCircuitInterface::Bonus() const { return std::max(15 - m_nMoves, 5); }

void CCircuitInterface::DrawPuzzle() {
  for (int cell = 0; cell < CCircuitBoard::kCells; ++cell) {
    const int column = cell % 5, row = cell / 5;
    // With no turn under way both indices are -1 and match no cell.
    const bool turning = column == m_turningColumn || row == m_turningRow;
    // Each piece value has four frames: value 5 rests on frame 20 and shows frame 22 at step 2.
    Paint(Sprite(kPieces), 4 * m_board.Piece(cell) + StepFor(turning), kCellPitch * column, kCellPitch * row);
  }
  for (int i = 0; i < CCircuitBoard::kSide; ++i) {
    Paint(Sprite(kHandles), m_rowMarks[static_cast<size_t>(i)] + StepFor(i == m_turningRow), kRowHandleX,
          kRowHandleY + kHandlePitch * i);
    Paint(Sprite(kHandles), m_columnMarks[static_cast<size_t>(i)] + StepFor(i == m_turningColumn), kHandlePitch * i,
          0);
  }
  for (int cell = 0; cell < CCircuitBoard::kCells; ++cell) {
    Paint(Sprite(kHandles), m_board.IsPowered(cell) ? kPoweredFrame : kUnpoweredFrame, kCellPitch * (cell % 5),
          kCellPitch * (cell / 5));
  }
  if (!IsIndicatorVisible()) return;
  for (int row = 0; row < CCircuitBoard::kSide; ++row) {
    // Each row has a pair of frames, unlit then lit: row 3 uses 6 and 7.
    Paint(Sprite(kLamps), 2 * row + (m_board.IsLampLit(row) ? 1 : 0), 0, 0);
  }
}

CCircuit::CCircuit() : CScreenModule(kCircuitRow) {}
