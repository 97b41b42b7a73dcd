/*
 * Runs three keypad puzzles on one shared base: digits worked out from a clue, digits standing for
 * symbols, and digits alternating with letters. CKeypadInterface::Update reads the mouse and calls
 * the screen's HitKey and CountKey; CountKey stores what was entered and whether it was right, and
 * calls CompleteEntry when the last position is filled. That stamps m_uBlinkStart, from which
 * Update times the pending entry before it ends the puzzle or calls ResetEntry for another try.
 * DrawPuzzle paints from the stored state, where -1 marks a position not yet entered.
 */
#include "game/DigiCode.h"

#include <algorithm>

#include "core/Core.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"

namespace {

const ModuleRow kDigiCodeRow{"DigiCode", "scp\\DigiCode.scp", "scp\\DigiCodeInterface.scp"};
const ModuleRow kDigiCode2Row{"DigiCode2", "scp\\DigiCode2.scp", "scp\\DigiCode2Interface.scp"};
const ModuleRow kDigiCode3Row{"DigiCode3", "scp\\DigiCode3.scp", "scp\\DigiCode3Interface.scp"};

// Shared by the three layouts. ReadKeys and Update play "Bouton" and "Reinit" by these names, so a
// name changed here must change there too.
const std::vector<PuzzleScreenLayout::Sound> kKeypadSounds = {{"Bouton", "WAV\\P4-5-6_ToucheEnfonce.wav"},
                                                            {"Gagne", "WAV\\P4-5-6_bonneCombi.wav"},
                                                            {"Reinit", "WAV\\P4-5-6_reinitialise.wav"}};
constexpr auto kKeypadTeardown = PuzzleScreenLayout::Teardown::kSoundsFirst;

// Each value is a sprite's place in the list below, so both must keep the same order. The names
// cannot serve instead: "boutonspr" stands for the keys and for the glass.
enum DigiCodeSprite { kClue1, kEntered1, kLamps1, kKeys1, kGlass1 };
const PuzzleScreenLayout kDigiCodeScreen{"DigiCode",
                                       "Jpg\\P_D1_fond.jpg",
                                       {{"digi1spr", "Spr\\P1_D1_C1.SPR"},
                                        {"digi2spr", "Spr\\P1_D1_C2.SPR"},
                                        {"lampespr", "Spr\\P_D1_D1.SPR"},
                                        {"boutonspr", "Spr\\P_D1_B01.spr"},
                                        {"boutonspr", "Spr\\P_D1_Verre.spr"}},
                                       kKeypadSounds,
                                       kKeypadTeardown,
                                       false};

enum DigiCode2Sprite { kEntered2, kSymbols2, kLamps2, kKeys2, kGlass2 };
const PuzzleScreenLayout kDigiCode2Screen{"DigiCode2",
                                        "Jpg\\P_D2_fond.jpg",
                                        {{"digispr", "Spr\\P_D2_C.spr"},
                                         {"letterspr", "Spr\\P_D2_L.spr"},
                                         {"fondspr", "Spr\\P_D2_D1.spr"},
                                         {"boutonspr", "Spr\\P_D2_B01.spr"},
                                         {"verrespr", "Spr\\P_D2_verre.spr"}},
                                        kKeypadSounds,
                                        kKeypadTeardown,
                                        false};

// The order matters here as well: digits and letters share the name "digispr", and their lamps
// share "fondspr".
enum DigiCode3Sprite { kDigits3, kLetters3, kDigitLamps3, kLetterLamps3, kDigitKeys3, kLetterKeys3 };
const PuzzleScreenLayout kDigiCode3Screen{"DigiCode3",
                                        "Jpg\\P_Digilettre_fond.jpg",
                                        {{"digispr", "Spr\\P_Digilettre_C1.SPR"},
                                         {"digispr", "Spr\\P_Digilettre_C2.SPR"},
                                         {"fondspr", "Spr\\P_Digilettre_D1.SPR"},
                                         {"fondspr", "Spr\\P_Digilettre_D2.SPR"},
                                         {"boutonspr", "Spr\\P_Digilettre_B01.SPR"},
                                         {"keyboard", "Spr\\P_Digilettre_alphab.spr"}},
                                        kKeypadSounds,
                                        kKeypadTeardown,
                                        false};

// The digit each position starts from. The digit keypad adds a drawn offset to it; the
// digit-and-letter keypad asks for 1, 8, 6, 0 as they stand.
constexpr int kCodeBase[4] = {1, 8, 6, 0};
// Offsets run from 0 to one below the range, which keeps base plus offset a single digit: 1 to 9,
// 8 to 9, 6 to 9 and 0 to 9.
constexpr int kOffsetRange[4] = {9, 2, 4, 10};
// Indexed by symbol: symbol 2 asks for 4, and symbols 7, 8 and 9 all ask for 0.
constexpr int kSymbolDigit[10] = {1, 2, 4, 5, 6, 8, 3, 0, 0, 0};
// The symbol that also takes the digit 7, and always stands last.
constexpr int kTwoDigitSymbol = 6;
// The distinct letters of the place name Brevant, in their order in it.
constexpr char kLetterSet[7] = {'B', 'R', 'E', 'V', 'A', 'N', 'T'};
// The 19 letters missing from kLetterSet, so a decoy can never be a right letter. DrawLetters has
// the sizes 19 and 7 written out and must follow any change to either set.
constexpr char kDecoyLetters[19] = {'C', 'D', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                                    'O', 'P', 'Q', 'S', 'U', 'W', 'X', 'Y', 'Z'};
// Step from one position to the next on the first two keypads: position 3 is painted 174 to the
// right of position 0.
constexpr int kDigitGap = 58;
constexpr int kPairGap = 51;
// Keys fill rows of five. Key 7 falls in column 2, row 1, so as a digit key it is shifted by 389 +
// 110 = 499 and 307 + 62 = 369.
constexpr int kKeyColumns = 5;
constexpr int kKeyGapX = 55;
constexpr int kKeyGapY = 62;
constexpr int kDigitKeysX = 389;
constexpr int kDigitKeysY = 307;
constexpr int kUnlitLook = 11;
constexpr int kPressedCursor = 12;

// RandomInt of n, kept below n: the generator's largest value gives n.
int RandomBelow(int n) { return std::min(RandomInt(n), n - 1); }

// The entered digit's frame: the pending look, else the lit one 11 further.
int DigitFrame(int digit, bool pending) {
  // Below 0 nothing has been entered: the blank frame follows the ten digits of each look, 10 when
  // pending and 10 + 11 = 21 otherwise. An entered 7 gives 7 or 18.
  if (digit < 0) return pending ? 10 : 21;
  return pending ? digit : digit + kUnlitLook;
}

}  // namespace

// ---- The shared keypad ----

CKeypadInterface::CKeypadInterface(int width, int height, CMainInterface* main, const PuzzleScreenLayout& layout,
                                   int normalKeyState)
    : CPuzzleInterface(width, height, main, layout), m_normalKeyState(normalKeyState) {}

void CKeypadInterface::Update(int gameTimeMs) {
  if (!IsBuilt()) return;
  UpdateShared(gameTimeMs);
  const PuzzleLatch latch = ReadLatch();
  int cursor = kArrowCursor;
  // Every frame starts again from the normal look and the arrow, so a pressed look lasts only
  // while the button is held over the key.
  m_acKeyState.fill(static_cast<int8_t>(m_normalKeyState));
  const uint32_t now = Now();
  if (IsRobotDue(now)) StopOnce();
  Blink(now);
  if (IsPending()) {
    // Set after Blink so that it has the last word: a wrong entry keeps its lamps visible where
    // the screen asks for it, while a solved one leaves them to Blink.
    if (!m_bSolved && ShowsLampsWhilePending()) m_bIndicatorVisible = true;
    m_acKeyState.fill(static_cast<int8_t>(m_normalKeyState + 1));
    // The full entry stays in view for this long, and no key is read meanwhile. A solved puzzle
    // then ends; a wrong entry is wiped and the player can start over.
    if (now - m_uBlinkStart > kPendingMs) {
      if (m_bSolved) {
        StopOnce();
      } else {
        PlaySound("Reinit");
        ResetEntry();
      }
    }
  } else if (!m_bInputLock) {
    ReadKeys(latch, cursor);
  }
  // Comes after the keys are read, and needs the button to have been up in the previous frame
  // already. The release of a press made under the lock therefore counts no key.
  if (!latch.wasDown) m_bInputLock = false;
  GetCore()->SetCursor(cursor);
}

// A key counts when the button comes up over it; held down, it only looks pressed.
void CKeypadInterface::ReadKeys(const PuzzleLatch& latch, int& cursor) {
  const int key = HitKey(latch);
  if (key < 0) return;
  // The cursor changes over a key even when the button is up.
  cursor = kPressedCursor;
  if (latch.down) {
    // Plus 2 is the pressed look, plus 1 the pending look set in Update. From a normal state of 1
    // the looks are 1, 2 and 3; from 0 they are 0, 1 and 2.
    m_acKeyState[static_cast<size_t>(key)] = static_cast<int8_t>(m_normalKeyState + 2);
  } else if (latch.wasDown) {
    PlaySound("Bouton");
    CountKey(key);
  }
}

// Right or wrong, the pending time starts here; when it runs out, Update looks at m_bSolved to
// choose between ending and resetting.
void CKeypadInterface::CompleteEntry(bool right) {
  if (right) Win(kBonus);
  m_uBlinkStart = Now();
}

// Answers to the "BackToGame" widget alone, and needs the main interface to find it. The sound
// comes at the press, the puzzle stops at the release.
void CKeypadInterface::Notify(CWidget* widget, int kind, intptr_t) {
  if (m_pMainInterface == nullptr || widget != m_pMainInterface->FindWidget("BackToGame")) return;
  if (kind == kWidgetPress) m_pMainInterface->PlayBackSound();
  if (kind == kWidgetRelease) GetCore()->StopPuzzle();
}

void CKeypadInterface::PaintLamps(CSprItem* lamps, const bool (&right)[kPositions]) const {
  if (!IsIndicatorVisible()) return;
  // Lamp frames come in pairs, plain then right: position 2 uses frame 4 or 5. The right one waits
  // for a full entry, so the lamps give no hint about single keys while the player is still
  // typing.
  for (int p = 0; p < kPositions; ++p) Paint(lamps, 2 * p + (right[p] && m_nEntered >= kPositions ? 1 : 0), 0, 0);
}

// ---- The digit keypad ----

CDigiCodeInterface::CDigiCodeInterface(int width, int height, CMainInterface* main)
    : CKeypadInterface(width, height, main, kDigiCodeScreen, 1) {}

// With an offset of 3, position 2 expects 6 + 3 = 9.
int CDigiCodeInterface::ExpectedDigit(int position, int offset) { return kCodeBase[position] + offset; }

void CDigiCodeInterface::Start() {
  ScriptValue robot;
  // A script value that is not found, is not a number or is 0 means there is no robot.
  m_bRobotPresent = m_scriptManager->GetValueWithName("bRobotSentinellePresent", robot) &&
                    robot.type == ScriptValue::Number && robot.number != 0.0f;
  m_nEntered = 0;
  std::fill(std::begin(m_abCorrect), std::end(m_abCorrect), false);
  m_acEntered.fill(-1);
  DrawClue();
  if (CSprItem* keys = Sprite(kKeys1)) keys->pixelHitTest = true;
}

// Draws a fresh offset for each position. DrawPuzzle shows the offsets themselves, so the player
// has to add the base digits to get the code.
void CDigiCodeInterface::DrawClue() {
  for (int p = 0; p < kPositions; ++p) {
    m_acOffset[static_cast<size_t>(p)] = static_cast<int8_t>(RandomBelow(kOffsetRange[p]));
  }
}

// Tests the first of each key's four frames and returns the lowest key hit, or -1 when the pointer
// is over none.
int CDigiCodeInterface::HitKey(const PuzzleLatch& latch) {
  for (int key = 0; key < kKeys; ++key) {
    if (HitAt(Sprite(kKeys1), 4 * key, 0, 0, latch)) return key;
  }
  return -1;
}

// Needs m_nEntered below kPositions, since it indexes the entry arrays; Update keeps to this by
// reading no keys while an entry is pending.
void CDigiCodeInterface::CountKey(int key) {
  // ResetEntry leaves m_abCorrect as it was, so the first key of a new entry clears the old marks.
  // Until then PaintLamps hides them, because m_nEntered is back at 0.
  if (m_nEntered == 0) {
    std::fill(std::begin(m_abCorrect), std::end(m_abCorrect), false);
    m_acEntered.fill(-1);
  }
  const int digit = KeyDigit(key);
  const size_t n = static_cast<size_t>(m_nEntered);
  m_abCorrect[n] = digit == ExpectedDigit(m_nEntered, m_acOffset[n]);
  m_acEntered[n] = static_cast<int8_t>(digit);
  if (++m_nEntered == kPositions) {
    CompleteEntry(std::all_of(std::begin(m_abCorrect), std::end(m_abCorrect), [](bool right) { return right; }));
  }
}

void CDigiCodeInterface::ResetEntry() {
  m_nEntered = 0;
  m_uBlinkStart = 0;
  // A wrong entry also changes the code: new offsets mean new expected digits.
  DrawClue();
  m_acEntered.fill(-1);
}

// With the robot present, Update stops the puzzle once more than kPendingMs has passed since
// m_uBlinkStart, whether or not the entry is full.
bool CDigiCodeInterface::IsRobotDue(uint32_t now) const { return m_bRobotPresent && now - m_uBlinkStart > kPendingMs; }

// Gives 1 when solved, -1 when unsolved with the robot present, and 0 when unsolved without it.
int CDigiCodeInterface::EndValue() const {
  if (m_bRobotPresent && !m_bSolved) return -1;
  return m_bSolved ? 1 : 0;
}

void CDigiCodeInterface::DrawPuzzle() {
  const bool pending = IsPending();
  // Four frames a key, chosen by its state: key 5 held down is frame 4 * 5 + 3 = 23.
  for (int key = 0; key < kKeys; ++key) Paint(Sprite(kKeys1), 4 * key + KeyState(key), 0, 0);
  for (int p = 0; p < kPositions; ++p) {
    const int offset = m_acOffset[static_cast<size_t>(p)];
    Paint(Sprite(kClue1), pending ? offset : offset + kUnlitLook, kDigitGap * p, 0);
  }
  for (int p = 0; p < kPositions; ++p) {
    Paint(Sprite(kEntered1), DigitFrame(m_acEntered[static_cast<size_t>(p)], pending), kDigitGap * p, 0);
  }
  PaintLamps(Sprite(kLamps1), m_abCorrect);
  // Painted last so that the glass lies over the keys, digits and lamps.
  Paint(Sprite(kGlass1), 0, 0, 0);
}

// ---- The symbol keypad ----

CDigiCode2Interface::CDigiCode2Interface(int width, int height, CMainInterface* main)
    : CKeypadInterface(width, height, main, kDigiCode2Screen, 1) {}

// Symbol 6 takes 3 from the table and 7 from the extra test; each other symbol takes one digit.
bool CDigiCode2Interface::Accepts(int symbol, int digit) {
  return digit == kSymbolDigit[symbol] || (symbol == kTwoDigitSymbol && digit == 7);
}

void CDigiCode2Interface::Start() {
  m_nEntered = 0;
  std::fill(std::begin(m_abCorrect), std::end(m_abCorrect), false);
  m_acEntered.fill(-1);
  DrawSymbols();
  if (CSprItem* keys = Sprite(kKeys2)) keys->pixelHitTest = true;
}

void CDigiCode2Interface::DrawSymbols() {
  // The other positions are drawn independently from all ten symbols, so one may repeat, and
  // symbol 6 may turn up before the last position too.
  for (int p = 0; p < kPositions - 1; ++p) m_acSymbol[static_cast<size_t>(p)] = static_cast<int8_t>(RandomBelow(10));
  m_acSymbol[kPositions - 1] = kTwoDigitSymbol;
}

int CDigiCode2Interface::HitKey(const PuzzleLatch& latch) {
  for (int key = 0; key < kKeys; ++key) {
    if (HitAt(Sprite(kKeys2), 4 * key, 0, 0, latch)) return key;
  }
  return -1;
}

void CDigiCode2Interface::CountKey(int key) {
  // As on the digit keypad, the marks of the previous entry last until the first key of the next
  // one.
  if (m_nEntered == 0) {
    std::fill(std::begin(m_abCorrect), std::end(m_abCorrect), false);
    m_acEntered.fill(-1);
  }
  const int digit = KeyDigit(key);
  const size_t n = static_cast<size_t>(m_nEntered);
  m_abCorrect[n] = Accepts(m_acSymbol[n], digit);
  m_acEntered[n] = static_cast<int8_t>(digit);
  if (++m_nEntered == kPositions) {
    CompleteEntry(std::all_of(std::begin(m_abCorrect), std::end(m_abCorrect), [](bool right) { return right; }));
  }
}

void CDigiCode2Interface::ResetEntry() {
  m_nEntered = 0;
  m_uBlinkStart = 0;
  // Each wrong entry brings new symbols, so the digits just tried may no longer fit.
  DrawSymbols();
  m_acEntered.fill(-1);
}

// The glass sprite is made and deleted with the screen but not painted.
void CDigiCode2Interface::DrawPuzzle() {
  const bool pending = IsPending();
  for (int key = 0; key < kKeys; ++key) Paint(Sprite(kKeys2), 4 * key + KeyState(key), 0, 0);
  for (int p = 0; p < kPositions; ++p) {
    const int symbol = m_acSymbol[static_cast<size_t>(p)];
    // The step between looks is 10 here, not 11, because a symbol is shown in every position and
    // no blank frame is needed: symbol 6 is frame 6 or 16.
    Paint(Sprite(kSymbols2), pending ? symbol : symbol + 10, kDigitGap * p, 0);
  }
  for (int p = 0; p < kPositions; ++p) {
    Paint(Sprite(kEntered2), DigitFrame(m_acEntered[static_cast<size_t>(p)], pending), kDigitGap * p, 0);
  }
  PaintLamps(Sprite(kLamps2), m_abCorrect);
}

// ---- The digit-and-letter keypad ----

CDigiCode3Interface::CDigiCode3Interface(int width, int height, CMainInterface* main)
    : CKeypadInterface(width, height, main, kDigiCode3Screen, 0) {}

// True for the letters that can stand on the good key.
bool CDigiCode3Interface::IsSetLetter(char letter) {
  return std::find(std::begin(kLetterSet), std::end(kLetterSet), letter) != std::end(kLetterSet);
}

void CDigiCode3Interface::Start() {
  ClearEntry();
  if (CSprItem* keys = Sprite(kDigitKeys3)) keys->pixelHitTest = true;
}

void CDigiCode3Interface::ResetEntry() {
  m_uBlinkStart = 0;
  ClearEntry();
}

// Shared by Start and ResetEntry, so each try begins with a digit. Letters need no clearing here,
// since CountKey draws them before they are first used.
void CDigiCode3Interface::ClearEntry() {
  m_nEntered = 0;
  m_bDigitTurn = true;
  std::fill(std::begin(m_abDigitCorrect), std::end(m_abDigitCorrect), false);
  std::fill(std::begin(m_abLetterCorrect), std::end(m_abLetterCorrect), false);
  m_acEnteredDigit.fill(-1);
  m_acEnteredLetter.fill(-1);
}

// Every key shows a decoy, then one drawn key a letter of the set.
void CDigiCode3Interface::DrawLetters() {
  for (uint8_t& letter : m_acKeyLetter) letter = static_cast<uint8_t>(kDecoyLetters[RandomBelow(19)]);
  // Chosen after the decoys are dealt, because the right letter overwrites the one on this key.
  m_nGoodKey = RandomBelow(kKeys);
  m_nGoodLetter = RandomBelow(7);
  m_acKeyLetter[static_cast<size_t>(m_nGoodKey)] = static_cast<uint8_t>(kLetterSet[m_nGoodLetter]);
}

// Tests the keys now shown, digits or letters, with the same frames and shifts as DrawPuzzle; a
// change to the layout has to be made in both.
int CDigiCode3Interface::HitKey(const PuzzleLatch& latch) {
  for (int key = 0; key < kKeys; ++key) {
    const int column = key % kKeyColumns, row = key / kKeyColumns;
    const bool hit = m_bDigitTurn ? HitAt(Sprite(kDigitKeys3), 3 * key, kDigitKeysX + kKeyGapX * column,
                                          kDigitKeysY + kKeyGapY * row, latch)
                                  : HitAt(Sprite(kLetterKeys3), 3 * (m_acKeyLetter[static_cast<size_t>(key)] - 'A'),
                                          kKeyGapX * column, kKeyGapY * row, latch);
    if (hit) return key;
  }
  return -1;
}

// Takes a digit and a letter in turn for each position. m_nEntered rises only after the letter, so
// both land at the same index and a full entry takes two keys per position.
void CDigiCode3Interface::CountKey(int key) {
  const size_t n = static_cast<size_t>(m_nEntered);
  if (m_bDigitTurn) {
    const int digit = KeyDigit(key);
    m_acEnteredDigit[n] = static_cast<int8_t>(digit);
    m_abDigitCorrect[n] = digit == kCodeBase[n];
    m_bDigitTurn = false;
    // New letters for every position, whether the digit was right or not; a wrong digit shows up
    // only on the lamps at the end.
    DrawLetters();
    return;
  }
  // Comparing keys is enough, as no other key can carry a letter of the set.
  m_abLetterCorrect[n] = key == m_nGoodKey;
  m_acEnteredLetter[n] = static_cast<int8_t>(m_acKeyLetter[static_cast<size_t>(key)] - 'A');
  m_bDigitTurn = true;
  if (++m_nEntered == kPositions) {
    bool right = true;
    // One wrong digit or letter anywhere fails the whole entry.
    for (int p = 0; p < kPositions; ++p) right = right && m_abDigitCorrect[p] && m_abLetterCorrect[p];
    CompleteEntry(right);
  }
}

void CDigiCode3Interface::DrawPuzzle() {
  const bool pending = IsPending();
  for (int key = 0; key < kKeys; ++key) {
    const int column = key % kKeyColumns, row = key / kKeyColumns;
    if (m_bDigitTurn) {
      Paint(Sprite(kDigitKeys3), 3 * key + KeyState(key), kDigitKeysX + kKeyGapX * column,
            kDigitKeysY + kKeyGapY * row);
    } else {
      // Three frames a letter, from 'A' on: a key showing 'E' uses frames 12 to 14. Letter keys
      // are shifted from 0, without the digit keys' starting point.
      Paint(Sprite(kLetterKeys3), 3 * (m_acKeyLetter[static_cast<size_t>(key)] - 'A') + KeyState(key),
            kKeyGapX * column, kKeyGapY * row);
    }
  }
  for (int p = 0; p < kPositions; ++p) {
    const int letter = m_acEnteredLetter[static_cast<size_t>(p)];
    // The blank comes first in each look here: 0 then 1 to 26 when pending, 27 then 28 to 53
    // otherwise. 'E' is stored as 4 and gives 5 or 32.
    const int letterFrame = letter < 0 ? (pending ? 0 : 27) : (pending ? letter + 1 : letter + 28);
    Paint(Sprite(kLetters3), letterFrame, kPairGap * p, 0);
    Paint(Sprite(kDigits3), DigitFrame(m_acEnteredDigit[static_cast<size_t>(p)], pending), kPairGap * p, 0);
  }
  // Digits and letters have their own lamps, so a full entry shows which half of each pair was
  // wrong.
  PaintLamps(Sprite(kLetterLamps3), m_abLetterCorrect);
  PaintLamps(Sprite(kDigitLamps3), m_abDigitCorrect);
}

CDigiCode::CDigiCode() : CScreenModule(kDigiCodeRow) {}
CDigiCode2::CDigiCode2() : CScreenModule(kDigiCode2Row) {}
CDigiCode3::CDigiCode3() : CScreenModule(kDigiCode3Row) {}
