#pragma once

#include <array>
#include <cstdint>

#include "game/GameModule.h"
#include "game/PuzzleInterface.h"

// The keypads' shared screen: ten keys that count on their release, four
// entered positions, four lamps that show after a complete entry which
// positions were right. A right code wins (bonus 10); a wrong one keeps
// the pad locked for 5000 ms, then resets it with a new clue.
class CKeypadInterface : public CPuzzleInterface {
 public:
  static constexpr int kPositions = 4;
  static constexpr int kKeys = 10;
  static constexpr int kBonus = 10;
  static constexpr uint32_t kPendingMs = 5000;

  // Key k enters the digit k + 1, and key 9 the digit 0.
  static int KeyDigit(int key) { return key == 9 ? 0 : key + 1; }

  CKeypadInterface(int width, int height, CMainInterface* main, const PuzzleScreenLayout& layout, int normalKeyState);
  void Update(int gameTimeMs) override;
  // Presses on "BackToGame" play the back sound, releases on it stop the
  // module; no event reaches the script.
  void Notify(CWidget* widget, int kind, intptr_t value) override;
  // The key counted as released over it.
  virtual void CountKey(int key) = 0;

  int GetEnteredCount() const { return m_nEntered; }
  bool IsPending() const { return m_nEntered == kPositions && m_uBlinkStart != 0; }
  int KeyState(int key) const { return m_acKeyState[static_cast<size_t>(key)]; }

 protected:
  // The key under the pointer, -1 for none.
  virtual int HitKey(const PuzzleLatch& latch) = 0;
  // After 5000 ms of a wrong entry.
  virtual void ResetEntry() = 0;
  virtual bool IsRobotDue(uint32_t /*now*/) const { return false; }
  virtual bool ShowsLampsWhilePending() const { return false; }
  // Ends a complete entry: the win when every position is right.
  void CompleteEntry(bool right);
  void PaintLamps(CSprItem* lamps, const bool (&right)[kPositions]) const;

  std::array<int8_t, kKeys> m_acKeyState{};
  int m_nEntered = 0;

 private:
  void ReadKeys(const PuzzleLatch& latch, int& cursor);

  int m_normalKeyState;
};

// The digit keypad: the code is 1 8 6 0 plus the offsets the pad shows as
// its clue. A guard robot on the scene ("bRobotSentinellePresent") gives
// the player 5000 ms from the opening or the last complete entry; then the
// module stops and "EndPuzzle" carries -1.
class CDigiCodeInterface : public CKeypadInterface {
 public:
  CDigiCodeInterface(int width, int height, CMainInterface* main);
  static int ExpectedDigit(int position, int offset);
  void CountKey(int key) override;
  int EndValue() const override;
  bool HasRobot() const { return m_bRobotPresent; }
  int Offset(int position) const { return m_acOffset[static_cast<size_t>(position)]; }

 protected:
  void Start() override;
  int HitKey(const PuzzleLatch& latch) override;
  void ResetEntry() override;
  bool IsRobotDue(uint32_t now) const override;
  bool ShowsLampsWhilePending() const override { return true; }
  void DrawPuzzle() override;

 private:
  void DrawClue();

  bool m_bRobotPresent = false;
  bool m_abCorrect[kPositions] = {};
  std::array<int8_t, kPositions> m_acEntered{};
  std::array<int8_t, kPositions> m_acOffset{};
};

// The symbol keypad: each shown symbol stands for a digit; symbol 6 takes
// 3 or 7, and the last position always shows it.
class CDigiCode2Interface : public CKeypadInterface {
 public:
  CDigiCode2Interface(int width, int height, CMainInterface* main);
  static bool Accepts(int symbol, int digit);
  void CountKey(int key) override;
  int Symbol(int position) const { return m_acSymbol[static_cast<size_t>(position)]; }

 protected:
  void Start() override;
  int HitKey(const PuzzleLatch& latch) override;
  void ResetEntry() override;
  void DrawPuzzle() override;

 private:
  void DrawSymbols();

  bool m_abCorrect[kPositions] = {};
  std::array<int8_t, kPositions> m_acEntered{};
  std::array<int8_t, kPositions> m_acSymbol{};
};

// The digit-and-letter keypad: the digits 1 8 6 0, each followed by the one
// letter key, of ten drawn anew after every digit, whose letter belongs to
// the place's name.
class CDigiCode3Interface : public CKeypadInterface {
 public:
  CDigiCode3Interface(int width, int height, CMainInterface* main);
  // Whether the capital letter belongs to the set of seven.
  static bool IsSetLetter(char letter);
  void CountKey(int key) override;
  bool IsDigitTurn() const { return m_bDigitTurn; }
  char KeyLetter(int key) const { return static_cast<char>(m_acKeyLetter[static_cast<size_t>(key)]); }
  int GoodKey() const { return m_nGoodKey; }

 protected:
  void Start() override;
  int HitKey(const PuzzleLatch& latch) override;
  void ResetEntry() override;
  void DrawPuzzle() override;

 private:
  void DrawLetters();
  void ClearEntry();

  bool m_bDigitTurn = true;
  bool m_abDigitCorrect[kPositions] = {};
  bool m_abLetterCorrect[kPositions] = {};
  std::array<int8_t, kPositions> m_acEnteredDigit{};
  std::array<int8_t, kPositions> m_acEnteredLetter{};
  std::array<uint8_t, kKeys> m_acKeyLetter{};
  int m_nGoodKey = 0;
  int m_nGoodLetter = 0;
};

class CDigiCode : public CScreenModule<CDigiCodeInterface> {
 public:
  CDigiCode();
};

class CDigiCode2 : public CScreenModule<CDigiCode2Interface> {
 public:
  CDigiCode2();
};

class CDigiCode3 : public CScreenModule<CDigiCode3Interface> {
 public:
  CDigiCode3();
};
