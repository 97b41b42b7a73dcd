#pragma once

#include <array>
#include <cstdint>

#include "game/GameModule.h"
#include "game/PuzzleInterface.h"

// The Rotate puzzle's board and tray with the drag of loose pieces. A piece
// value is piece number x 4 (piece n belongs in place n), -1 for an empty
// place; a turn is 0 to 3, -1 for an empty place.
class CRotateBoard {
 public:
  static constexpr int kPlaces = 16;
  static constexpr int kTraySlots = 5;
  static constexpr int kDragThreshold = 5;

  // What the pointer is over in this frame, and the left button.
  struct Input {
    int place = -1;     // board place under the pointer
    int traySlot = -1;  // tray slot under the pointer (when no place is)
    int px = 0, py = 0;
    bool down = false;
    bool wasDown = false;
  };
  enum class Sound { kNone, kTurn, kPose };
  struct Outcome {
    int cursor = -1;  // -1: the arrow
    Sound sound = Sound::kNone;
    bool overTray = false;
    bool turned = false;
  };

  void Reset();
  Outcome Step(const Input& input);
  // Every place holds its own piece unturned (place 10 also at turn 2).
  bool IsSolved() const;

  int PieceAt(int place) const { return m_pieces[static_cast<size_t>(place)]; }
  int TurnAt(int place) const { return m_turns[static_cast<size_t>(place)]; }
  int TrayPiece(int slot) const { return m_trayPieces[static_cast<size_t>(slot)]; }
  int TrayTurn(int slot) const { return m_trayTurns[static_cast<size_t>(slot)]; }
  bool IsDragging() const { return m_dragging; }
  int HeldPiece() const { return m_heldPiece; }
  int HeldTurn() const { return m_heldTurn; }
  void SetPlace(int place, int piece, int turn);

 private:
  static bool IsMovable(int place);
  void PickUp(int8_t& piece, int8_t& turn, int sourcePlace, int sourceSlot);
  Outcome Drop(const Input& input);
  Outcome Point(const Input& input);

  std::array<int8_t, kPlaces> m_pieces{};
  std::array<int8_t, kPlaces> m_turns{};
  std::array<int8_t, kTraySlots> m_trayPieces{};
  std::array<int8_t, kTraySlots> m_trayTurns{};
  bool m_dragging = false;
  int8_t m_heldPiece = -1;
  int8_t m_heldTurn = -1;
  int m_sourcePlace = -1;
  int m_sourceSlot = -1;
  int m_pressX = 0, m_pressY = 0;
};

// The Rotate puzzle's screen: the board, the tray beside it, the hover
// frame, the lamp; the bonus max(39 - turns, 5).
class CRotateInterface : public CPuzzleInterface {
 public:
  static constexpr int kTrayTextId = 680;

  CRotateInterface(int width, int height, CMainInterface* main);
  const CRotateBoard& GetBoard() const { return m_board; }

 protected:
  void Start() override;
  int Play(const PuzzleLatch& latch) override;
  bool IsWon() const override { return m_board.IsSolved(); }
  int Bonus() const override;
  int MinimumMoves() const override { return 29; }
  void DrawPuzzle() override;

 private:
  CRotateBoard::Input HitTest(const PuzzleLatch& latch);

  CRotateBoard m_board;
  int m_hovered = -1;
};

class CRotate : public CScreenModule<CRotateInterface> {
 public:
  CRotate();
};
