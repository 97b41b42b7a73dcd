/*
 * Runs a puzzle of turning 2 x 2 blocks on a 5 x 5 grid. Start sets up the scrambled board and
 * then lays a kept arrangement over it if there is a valid one. Play finds the button under the
 * pointer, and a press turns the block, stores the board in the script global and counts a move.
 * DrawPuzzle paints from the board's tiles and marks, which change only through CTaquinBoard.
 */
#include "game/Taquin.h"

#include <algorithm>

#include "core/Core.h"
#include "scene/SprItem.h"
#include "script/ScriptGlobals.h"

namespace {

const ModuleRow kTaquinRow{"Taquin", "scp\\Taquin.scp", "scp\\TaquinInterface.scp"};

enum TaquinSprite { kButtons, kTiles, kLamp };

const PuzzleScreenLayout kTaquinScreen{
    "Taquin",
    "Jpg\\P_N_translation_fond.jpg",
    {{"boutonspr", "Spr\\P_N_translation_bouton.SPR"},
     {"boutonspr", "Spr\\P_N_translation_pieces.SPR"},
     {"boutonspr", "Spr\\P_N_translation_diode.SPR"}},
    {{"Turn1", "WAV\\P2_Turn_1.wav"},
     {"Turn3", "WAV\\P2_Turn_3.wav"},
     {"Turn2", "WAV\\P2_Turn_2.wav"},
     {"Gagne", "WAV\\P4-5-6_bonneCombi.wav"}},
    PuzzleScreenLayout::Teardown::kNotifyAfterDetach};

// The step between neighbouring cells, and also between neighbouring buttons.
constexpr int kPitch = 79;
// The buttons (column, row) the scramble turns the other way, in order.
constexpr int kShuffle[8][2] = {{0, 1}, {2, 1}, {3, 2}, {2, 1}, {0, 3}, {1, 1}, {0, 2}, {2, 1}};
// Rows 1 to 3 and columns 1 to 3 of the grid: cell 6 is row 1, column 1.
constexpr int kInnerCells[9] = {6, 7, 8, 11, 12, 13, 16, 17, 18};
const char* const kTurnSounds[3] = {"Turn1", "Turn2", "Turn3"};

// Button (2, 1) gives 1 x 5 + 2 = 7, so it turns cells 7, 8, 12 and 13.
int TopLeft(int column, int row) { return row * CTaquinBoard::kSide + column; }

// The board lives on between two openings of the screen, and in saved
// games, in this script global: one letter a cell, 'A' for tile 0.
const char* const kBoardGlobal = "TaquinBoard";

}  // namespace

void CTaquinBoard::Reset() {
  for (int cell = 0; cell < kCells; ++cell) m_cells[static_cast<size_t>(cell)] = static_cast<int8_t>(cell);
  m_marks.fill(0);
  // Pressing the same buttons in reverse order undoes the scramble, which takes eight moves, the
  // number MinimumMoves gives.
  for (const auto& button : kShuffle) TurnBack(TopLeft(button[0], button[1]));
}

std::string CTaquinBoard::ToText() const {
  std::string text;
  for (const int8_t tile : m_cells) text.push_back(static_cast<char>('A' + tile));
  return text;
}

// With 25 letters, each from 'A' to 'Y' and none repeated, every tile is present once. The tiles
// are gathered in a local array, so a refused text leaves the board as it was.
bool CTaquinBoard::FromText(const std::string& text) {
  if (text.size() != kCells) return false;
  std::array<int8_t, kCells> cells{};
  std::array<bool, kCells> seen{};
  for (size_t cell = 0; cell < text.size(); ++cell) {
    const int tile = text[cell] - 'A';
    if (tile < 0 || tile >= kCells || seen[static_cast<size_t>(tile)]) return false;
    seen[static_cast<size_t>(tile)] = true;
    cells[cell] = static_cast<int8_t>(tile);
  }
  m_cells = cells;
  return true;
}

void CTaquinBoard::Press(int column, int row) {
  int8_t& mark = m_marks[static_cast<size_t>(row * kButtonSide + column)];
  // The mark goes 0, 1, 2, 3 and back to 0, just as four turns in a row bring the block back.
  mark = static_cast<int8_t>((mark + 1) % 4);
  TurnClockwise(TopLeft(column, row));
}

// Each tile moves top-left -> top-right -> bottom-right -> bottom-left.
void CTaquinBoard::TurnClockwise(int i) {
  // The turn reads from a copy, since each cell is overwritten while its old tile is still needed.
  // On a solved grid with i = 0, cells 0, 1, 6 and 5 end up with tiles 5, 0, 1 and 6.
  const auto old = m_cells;
  auto at = [](int cell) { return static_cast<size_t>(cell); };
  m_cells[at(i)] = old[at(i + 5)];
  m_cells[at(i + 5)] = old[at(i + 6)];
  m_cells[at(i + 6)] = old[at(i + 1)];
  m_cells[at(i + 1)] = old[at(i)];
}

// The exact inverse of TurnClockwise. It leaves the marks alone, so the scramble does not show on
// the buttons.
void CTaquinBoard::TurnBack(int i) {
  const auto old = m_cells;
  auto at = [](int cell) { return static_cast<size_t>(cell); };
  m_cells[at(i)] = old[at(i + 1)];
  m_cells[at(i + 1)] = old[at(i + 6)];
  m_cells[at(i + 6)] = old[at(i + 5)];
  m_cells[at(i + 5)] = old[at(i)];
}

// The 16 border tiles may lie in any order along the border.
bool CTaquinBoard::IsSolved() const {
  return std::all_of(std::begin(kInnerCells), std::end(kInnerCells),
                     [this](int cell) { return m_cells[static_cast<size_t>(cell)] == cell; });
}

CTaquinInterface::CTaquinInterface(int width, int height, CMainInterface* main)
    : CPuzzleInterface(width, height, main, kTaquinScreen) {}

void CTaquinInterface::Start() {
  m_board.Reset();
  CScriptManager* scripts = GetCore()->GetScriptManager();
  std::string kept;
  if (scripts != nullptr) GetScriptGlobalString(*scripts, kBoardGlobal, kept);
  // A text that FromText refuses leaves the scrambled board from Reset. The marks are not part of
  // the text, so they start at 0 even when the tiles are restored.
  m_board.FromText(kept);
  if (CSprItem* buttons = Sprite(kButtons)) buttons->pixelHitTest = true;
}

int CTaquinInterface::Play(const PuzzleLatch& latch) {
  for (int row = 0; row < CTaquinBoard::kButtonSide; ++row) {
    for (int column = 0; column < CTaquinBoard::kButtonSide; ++column) {
      if (!HitAt(Sprite(kButtons), 0, kPitch * column, kPitch * row, latch)) continue;
      if (latch.Pressed()) {
        m_board.Press(column, row);
        if (CScriptManager* scripts = GetCore()->GetScriptManager()) {
          // Stored at every press, so leaving the screen at any moment keeps the latest
          // arrangement.
          SetScriptGlobalString(*scripts, kBoardGlobal, m_board.ToText());
        }
        ++m_nMoves;
        PlayRandomSound(kTurnSounds);
      }
      // The first button hit ends the search, so one press turns one block at most.
      return kHandCursor;
    }
  }
  return kArrowCursor;
}

// 10 moves give 8; from 13 moves on the bonus stays at 5.
int CTaquinInterface::Bonus() const { return std::max(18 - m_nMoves, 5); }

void CTaquinInterface::DrawPuzzle() {
  for (int cell = 0; cell < CTaquinBoard::kCells; ++cell) {
    // Tiles are painted before the buttons, which therefore lie on top. Cell 13 is column 3, row
    // 2, so it goes to (237, 158).
    Paint(Sprite(kTiles), m_board.Tile(cell), kPitch * (cell % 5), kPitch * (cell / 5));
  }
  for (int button = 0; button < CTaquinBoard::kButtons; ++button) {
    Paint(Sprite(kButtons), m_board.Mark(button), kPitch * (button % 4), kPitch * (button / 4));
  }
  if (IsIndicatorVisible()) Paint(Sprite(kLamp), IsSolved() ? 1 : 0, 0, 0);
}

CTaquin::CTaquin() : CScreenModule(kTaquinRow) {}
