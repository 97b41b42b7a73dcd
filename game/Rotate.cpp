/*
 * Plays a puzzle of sixteen square pieces on a 4 x 4 board, five of which start in a tray.
 * CRotateBoard holds the rules and knows nothing of sprites: each frame Step takes the place or
 * tray slot under the pointer and returns an outcome. CRotateInterface finds that place by hit
 * tests, turns the outcome into sounds, text, cursor and move count, and paints the board. A
 * piece's number is its home place times four, which leaves room for a turn of 0 to 3 in the same
 * frame number.
 */
#include "game/Rotate.h"

#include <algorithm>
#include <cstdlib>

#include "game/MainInterfaceWidgets.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"

namespace {

const ModuleRow kRotateRow{"Rotate", "scp\\Rotate.scp", "scp\\RotateInterface.scp"};

// Indexes into the sprite list of kRotateScreen, so both must keep the same order. The five tray
// sprites must also follow the order of kStartTray, because DrawPuzzle adds a position in that
// array to kTray0.
enum RotateSprite { kComplete, kLamp, kPieces, kTray0, kTray3, kTray5, kTray10, kTray13, kFocus };

const PuzzleScreenLayout kRotateScreen{
    "Rotate",
    "Jpg\\P_N_rotation_fond.jpg",
    {{"boutonspr", "Spr\\P_n_rotation_complet.SPR"},
     {"lampespr", "Spr\\P_N_rotation_diode.SPR"},
     {"rotatespr", "Spr\\P_N_rotation_pieces01.SPR"},
     {"piece1", "Spr\\P_N_rotation_N01.SPR"},
     {"piece1", "Spr\\P_N_rotation_N04.SPR"},
     {"piece1", "Spr\\P_N_rotation_N06.SPR"},
     {"piece1", "Spr\\P_N_rotation_N11.SPR"},
     {"piece1", "Spr\\P_N_rotation_N14.SPR"},
     {"boutonspr", "Spr\\P_N_rotation_focus.SPR"}},
    {{"Pose", "WAV\\P1_Carre_pose.wav"},
     {"Turn1", "WAV\\P1_Carre_tourne_1.wav"},
     {"Turn2", "WAV\\P1_Carre_tourne_2.wav"},
     {"Turn3", "WAV\\P1_Carre_tourne_3.wav"},
     {"Gagne", "WAV\\P4-5-6_bonneCombi.wav"}},
    PuzzleScreenLayout::Teardown::kNotifyAfterDetach};

// The pieces already on the board are at home and only need turning, such as 24 at place 6. The
// five empty places, marked -1, are the homes of the tray's pieces: 52 belongs at place 13.
constexpr int8_t kStartPieces[CRotateBoard::kPlaces] = {-1, 4, 8, -1, 16, -1, 24, 28, 32, 36, -1, 44, 48, -1, 56, 60};
constexpr int8_t kStartTurns[CRotateBoard::kPlaces] = {-1, 1, 1, -1, 1, -1, 2, 3, 2, 0, -1, 1, 0, -1, 3, 2};
constexpr int8_t kStartTray[CRotateBoard::kTraySlots] = {0, 12, 20, 40, 52};
constexpr int8_t kStartTrayTurns[CRotateBoard::kTraySlots] = {1, 2, 3, 1, 2};
constexpr int kMovablePlaces[5] = {0, 3, 5, 10, 13};
// Place 10's picture is the same at a half turn.
constexpr int kSymmetricPlace = 10;
constexpr int kBoardX = 407;
constexpr int kBoardY = 218;
constexpr int kPitch = 78;
constexpr int kDragCursor = 10;
// Offsets to further sets of 64 frames, 16 pieces by 4 turns. Piece 20 at turn 3 is frame 23 on
// the board and 128 + 23 = 151 while held.
constexpr int kSolvedLook = 64;
constexpr int kBlinkLook = 128;
constexpr int kHeldLook = 128;
constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr int kTextMode = 2;
const char* const kTurnSounds[3] = {"Turn1", "Turn2", "Turn3"};

}  // namespace

void CRotateBoard::Reset() {
  std::copy(std::begin(kStartPieces), std::end(kStartPieces), m_pieces.begin());
  std::copy(std::begin(kStartTurns), std::end(kStartTurns), m_turns.begin());
  std::copy(std::begin(kStartTray), std::end(kStartTray), m_trayPieces.begin());
  std::copy(std::begin(kStartTrayTurns), std::end(kStartTrayTurns), m_trayTurns.begin());
  m_dragging = false;
  m_heldPiece = m_heldTurn = -1;
  m_sourcePlace = m_sourceSlot = -1;
}

void CRotateBoard::SetPlace(int place, int piece, int turn) {
  m_pieces[static_cast<size_t>(place)] = static_cast<int8_t>(piece);
  m_turns[static_cast<size_t>(place)] = static_cast<int8_t>(turn);
}

bool CRotateBoard::IsMovable(int place) {
  return std::find(std::begin(kMovablePlaces), std::end(kMovablePlaces), place) != std::end(kMovablePlaces);
}

// A piece being dragged leaves -1 at its place, so the board cannot count as solved before it is
// put down.
bool CRotateBoard::IsSolved() const {
  for (int place = 0; place < kPlaces; ++place) {
    const int turn = m_turns[static_cast<size_t>(place)];
    if (m_pieces[static_cast<size_t>(place)] != 4 * place) return false;
    if (turn != 0 && !(place == kSymmetricPlace && turn == 2)) return false;
  }
  return true;
}

CRotateBoard::Outcome CRotateBoard::Step(const Input& input) {
  // The press position is noted before the branch, so that Point can measure from it how far the
  // pointer has moved.
  if (input.down && !input.wasDown) {
    m_pressX = input.px;
    m_pressY = input.py;
  }
  return m_dragging ? Drop(input) : Point(input);
}

void CRotateBoard::PickUp(int8_t& piece, int8_t& turn, int sourcePlace, int sourceSlot) {
  // Copied first, because `piece` and `turn` refer to the source's own entries, which the next
  // step empties.
  m_heldPiece = piece;
  m_heldTurn = turn;
  piece = turn = -1;
  m_sourcePlace = sourcePlace;
  m_sourceSlot = sourceSlot;
  m_dragging = true;
}

CRotateBoard::Outcome CRotateBoard::Point(const Input& input) {
  Outcome outcome;
  if (input.place >= 0) {
    const size_t place = static_cast<size_t>(input.place);
    if (m_pieces[place] < 0) return outcome;
    outcome.cursor = 12;
    // A click turns the piece on release, so a press can still become a drag. Once it has, Step
    // sends the release to Drop and no turn is made.
    if (!input.down && input.wasDown) {
      m_turns[place] = static_cast<int8_t>((m_turns[place] + 1) % 4);
      outcome.turned = true;
      outcome.sound = Sound::kTurn;
    } else if (input.down && input.wasDown && IsMovable(input.place) &&
               (std::abs(input.px - m_pressX) > kDragThreshold || std::abs(input.py - m_pressY) > kDragThreshold)) {
      PickUp(m_pieces[place], m_turns[place], input.place, -1);
      outcome.cursor = kDragCursor;
    }
    return outcome;
  }
  if (input.traySlot >= 0) {
    const size_t slot = static_cast<size_t>(input.traySlot);
    outcome.overTray = true;
    if (m_trayPieces[slot] < 0) return outcome;
    outcome.cursor = kDragCursor;
    // A tray piece is picked up as soon as the button is down, with no distance to cover, and
    // cannot be turned until it is on the board.
    if (input.down) PickUp(m_trayPieces[slot], m_trayTurns[slot], -1, input.traySlot);
  }
  return outcome;
}

// Over an empty place or slot the piece is put down; anywhere else it goes
// back where it came from, silently.
CRotateBoard::Outcome CRotateBoard::Drop(const Input& input) {
  Outcome outcome;
  if (input.down) {
    outcome.cursor = kDragCursor;
    return outcome;
  }
  int8_t* piece = nullptr;
  int8_t* turn = nullptr;
  // The place a piece came from is empty during the drag, so dropping it there counts as putting
  // it down and has a sound.
  if (input.place >= 0 && m_pieces[static_cast<size_t>(input.place)] < 0) {
    piece = &m_pieces[static_cast<size_t>(input.place)];
    turn = &m_turns[static_cast<size_t>(input.place)];
  } else if (input.place < 0 && input.traySlot >= 0 && m_trayPieces[static_cast<size_t>(input.traySlot)] < 0) {
    piece = &m_trayPieces[static_cast<size_t>(input.traySlot)];
    turn = &m_trayTurns[static_cast<size_t>(input.traySlot)];
  }
  if (piece != nullptr) {
    outcome.sound = Sound::kPose;
  } else if (m_sourcePlace >= 0) {
    piece = &m_pieces[static_cast<size_t>(m_sourcePlace)];
    turn = &m_turns[static_cast<size_t>(m_sourcePlace)];
  } else {
    piece = &m_trayPieces[static_cast<size_t>(m_sourceSlot)];
    turn = &m_trayTurns[static_cast<size_t>(m_sourceSlot)];
  }
  *piece = m_heldPiece;
  *turn = m_heldTurn;
  m_heldPiece = m_heldTurn = -1;
  m_dragging = false;
  m_sourcePlace = m_sourceSlot = -1;
  return outcome;
}

CRotateInterface::CRotateInterface(int width, int height, CMainInterface* main)
    : CPuzzleInterface(width, height, main, kRotateScreen) {}

void CRotateInterface::Start() {
  m_board.Reset();
  m_hovered = -1;
  if (CSprItem* complete = Sprite(kComplete)) complete->pixelHitTest = true;
}

// One piece sprite is moved over the sixteen places in turn: place 6 is column 2, row 1, at offset
// 563, 296. The tray is tried only when no place was hit, so at most one of the two indexes is
// set.
CRotateBoard::Input CRotateInterface::HitTest(const PuzzleLatch& latch) {
  CRotateBoard::Input input;
  input.px = latch.px;
  input.py = latch.py;
  input.down = latch.down;
  input.wasDown = latch.wasDown;
  for (int place = 0; place < CRotateBoard::kPlaces && input.place < 0; ++place) {
    if (HitAt(Sprite(kPieces), 0, kBoardX + kPitch * (place % 4), kBoardY + kPitch * (place / 4), latch)) {
      input.place = place;
    }
  }
  for (int slot = 0; slot < CRotateBoard::kTraySlots && input.place < 0 && input.traySlot < 0; ++slot) {
    if (HitAt(Sprite(kTray0), 4 * slot, 0, 0, latch)) input.traySlot = slot;
  }
  m_hovered = input.place;
  return input;
}

int CRotateInterface::Play(const PuzzleLatch& latch) {
  const CRotateBoard::Input input = HitTest(latch);
  // Hidden before the step and shown again below while the pointer is over the tray, so the text
  // goes away once the pointer leaves.
  if (!m_board.IsDragging() && Main() != nullptr) {
    if (CWidget* text = Main()->GetCurrentTextArea()) text->SetVisible(false);
  }
  const CRotateBoard::Outcome outcome = m_board.Step(input);
  if (outcome.overTray && Main() != nullptr) Main()->DisplayTextById(kTrayTextId, &kWhite, kTextMode);
  if (outcome.turned) ++m_nMoves;
  if (outcome.sound == CRotateBoard::Sound::kTurn) PlayRandomSound(kTurnSounds);
  if (outcome.sound == CRotateBoard::Sound::kPose) PlaySound("Pose");
  return outcome.cursor >= 0 ? outcome.cursor : kArrowCursor;
}

// Only turns count as moves. The starting turns need at least 29, with place 10 accepting a half
// turn, so the best bonus is 39 - 29 = 10; from 34 moves on it stays at 5.
int CRotateInterface::Bonus() const { return std::max(39 - m_nMoves, 5); }

void CRotateInterface::DrawPuzzle() {
  const int look = !IsSolved() ? 0 : IsIndicatorVisible() ? kSolvedLook : kBlinkLook;
  for (int place = 0; place < CRotateBoard::kPlaces; ++place) {
    if (m_board.PieceAt(place) < 0) continue;
    Paint(Sprite(kPieces), m_board.PieceAt(place) + m_board.TurnAt(place) + look, kBoardX + kPitch * (place % 4),
          kBoardY + kPitch * (place / 4));
  }
  if (m_hovered >= 0 && m_board.PieceAt(m_hovered) >= 0 && !m_board.IsDragging()) {
    Paint(Sprite(kFocus), 0, kBoardX + kPitch * (m_hovered % 4), kBoardY + kPitch * (m_hovered / 4));
  }
  for (int slot = 0; slot < CRotateBoard::kTraySlots; ++slot) {
    const int piece = m_board.TrayPiece(slot);
    if (piece < 0) continue;
    // Each tray piece has its own sprite, with four frames for each slot. Piece 20 is entry 2, so
    // kTray5 is used; in slot 1 at turn 3 its frame is 4 + 3 = 7. The search finds every piece
    // because fixed ones can't be picked up.
    const int trayIndex = static_cast<int>(std::find(std::begin(kStartTray), std::end(kStartTray), piece) -
                                           std::begin(kStartTray));
    Paint(Sprite(kTray0 + trayIndex), 4 * slot + m_board.TrayTurn(slot), 0, 0);
  }
  // Painted after the board and tray so that the held piece lies over them.
  if (m_board.IsDragging()) {
    const PuzzleLatch latch = ReadLatch();
    Paint(Sprite(kPieces), m_board.HeldPiece() + kHeldLook + m_board.HeldTurn(), latch.px, latch.py);
  }
  if (IsIndicatorVisible()) Paint(Sprite(kLamp), IsSolved() ? 1 : 0, 0, 0);
}

CRotate::CRotate() : CScreenModule(kRotateRow) {}
