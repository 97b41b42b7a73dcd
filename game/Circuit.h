#pragma once

#include <array>
#include <cstdint>

#include "game/GameModule.h"
#include "game/PuzzleInterface.h"

// The Circuit's board: 5 x 5 pipe pieces (value = type x 4 + orientation)
// carrying power from the source at column 4, row 2 to five lamps on the
// left edge. A handle turns the five pieces of its column or row.
class CCircuitBoard {
 public:
  static constexpr int kSide = 5;
  static constexpr int kCells = kSide * kSide;
  enum Opening : uint8_t { kRight = 1, kLeft = 2, kUp = 4, kDown = 8 };

  static uint8_t Openings(int value);
  // The solved board turned back by the five scramble turns, then powered.
  void Reset();
  // A quarter turn of every piece of the column or row.
  void TurnColumn(int column) { Turn(column, -1, 1); }
  void TurnRow(int row) { Turn(-1, row, 1); }
  // Recomputes the power; true when a lamp came on that was off.
  bool UpdatePower();
  bool IsLampLit(int row) const;
  bool AllLampsLit() const;
  bool IsPowered(int cell) const { return m_power[static_cast<size_t>(cell)] != 0; }
  int Piece(int cell) const { return m_cells[static_cast<size_t>(cell)]; }
  void SetCells(const std::array<int8_t, kCells>& cells) { m_cells = cells; }
  const std::array<int8_t, kCells>& Cells() const { return m_cells; }

 private:
  void Turn(int column, int row, int steps);
  bool PowerPass();

  std::array<int8_t, kCells> m_cells{};
  std::array<uint8_t, kCells> m_power{};
};

// The Circuit's screen: the ten handles, a turn animated over about 500 ms,
// the lamps, the bonus max(15 - clicks, 5).
class CCircuitInterface : public CPuzzleInterface {
 public:
  CCircuitInterface(int width, int height, CMainInterface* main);
  const CCircuitBoard& GetBoard() const { return m_board; }
  void UpdatePower();

 protected:
  void Start() override;
  int Play(const PuzzleLatch& latch) override;
  bool IsWon() const override { return m_board.AllLampsLit(); }
  int Bonus() const override;
  void DrawPuzzle() override;

 private:
  void StepTurn();
  int StepFor(bool turning) const { return turning ? m_animationStep : 0; }

  CCircuitBoard m_board;
  std::array<int, CCircuitBoard::kSide> m_columnMarks{};
  std::array<int, CCircuitBoard::kSide> m_rowMarks{};
  int m_turningColumn = -1;
  int m_turningRow = -1;
  int m_animationStep = 0;
};

class CCircuit : public CScreenModule<CCircuitInterface> {
 public:
  CCircuit();
};
