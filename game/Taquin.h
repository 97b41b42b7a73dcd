#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/GameModule.h"
#include "game/PuzzleInterface.h"

// The Taquin's board: a 5 x 5 grid of tiles (cell = row x 5 + column) and
// 16 turn buttons, each turning the 2 x 2 block whose top-left cell it
// stands on. Only the nine inner cells count for the win.
class CTaquinBoard {
 public:
  static constexpr int kSide = 5;
  static constexpr int kButtonSide = 4;
  static constexpr int kCells = kSide * kSide;
  static constexpr int kButtons = kButtonSide * kButtonSide;

  // The solved grid scrambled by the eight turns the other way: always the
  // same starting arrangement.
  void Reset();
  // The player's turn of button (column, row): the block turns clockwise and
  // the button's mark steps on.
  void Press(int column, int row);
  bool IsSolved() const;
  int Tile(int cell) const { return m_cells[static_cast<size_t>(cell)]; }
  int Mark(int button) const { return m_marks[static_cast<size_t>(button)]; }
  const std::array<int8_t, kCells>& Cells() const { return m_cells; }
  void SetCells(const std::array<int8_t, kCells>& cells) { m_cells = cells; }
  // The tiles as text, one letter a cell; FromText takes only a whole
  // arrangement of every tile once and is false, changing nothing, otherwise.
  std::string ToText() const;
  bool FromText(const std::string& text);

 private:
  void TurnClockwise(int topLeft);
  void TurnBack(int topLeft);

  std::array<int8_t, kCells> m_cells{};
  std::array<int8_t, kButtons> m_marks{};
};

// The Taquin's screen: the board under the background, the turn buttons
// that a press turns, the lamp, the bonus max(18 - moves, 5).
class CTaquinInterface : public CPuzzleInterface {
 public:
  CTaquinInterface(int width, int height, CMainInterface* main);
  const CTaquinBoard& GetBoard() const { return m_board; }

 protected:
  void Start() override;
  int Play(const PuzzleLatch& latch) override;
  bool IsWon() const override { return m_board.IsSolved(); }
  int Bonus() const override;
  int MinimumMoves() const override { return 8; }
  void DrawPuzzle() override;

 private:
  CTaquinBoard m_board;
};

class CTaquin : public CScreenModule<CTaquinInterface> {
 public:
  CTaquin();
};
