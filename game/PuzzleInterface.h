#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/ModuleInterface.h"

class CSprItem;

// The mouse as a puzzle screen reads it once per frame: the pointer in
// screen pixels and as fractions of the screen, the left button in this
// frame and in the previous one.
struct PuzzleLatch {
  int px = 0;
  int py = 0;
  float x = 0;
  float y = 0;
  bool down = false;
  bool wasDown = false;
  bool Pressed() const { return down && !wasDown; }
  bool Released() const { return !down && wasDown; }
};

// What a puzzle screen is built from: its module's name (which its end
// notification carries), its background picture, its sprites and its
// named sounds, and where its end notification falls in its teardown.
struct PuzzleScreenLayout {
  enum class Teardown {
    kNotifyAfterDetach,  // detach, notify, sounds, interface
    kNotifyAfterEnd,     // detach, sounds, interface, notify
    kSoundsFirst,        // sounds, detach, notify, interface
  };
  struct Sprite {
    const char* itemName;
    const char* file;
  };
  struct Sound {
    const char* name;
    const char* file;
  };
  const char* moduleName;
  const char* background;
  std::vector<Sprite> sprites;
  std::vector<Sound> sounds;
  Teardown teardown = Teardown::kNotifyAfterDetach;
  // The keypads leave the back button as the main interface has it.
  bool showsBackButton = true;
};

// What the puzzles and keypads share: the screen built over a background
// with the main interface's bar borrowed, the opening latch that ignores
// the press that opened the screen, the indicator blink, the win sequence,
// the stop after the win and the teardown that sends "EndPuzzle" to the
// current scene's script. Times come from the system's millisecond clock,
// so they run on while the game clock stands still.
class CPuzzleInterface : public CModuleInterface {
 public:
  static constexpr int kArrowCursor = 8;
  static constexpr int kHandCursor = 12;
  static constexpr uint32_t kBlinkPeriodMs = 500;
  static constexpr uint32_t kOpeningBlinkMs = 2000;
  static constexpr uint32_t kStopAfterWinMs = 5000;

  CPuzzleInterface(int width, int height, CMainInterface* main, const PuzzleScreenLayout& layout);
  ~CPuzzleInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;

  bool IsSolved() const { return m_bSolved; }
  bool IsInputLocked() const { return m_bInputLock; }
  bool IsIndicatorVisible() const { return m_bIndicatorVisible; }
  int GetMoves() const { return m_nMoves; }
  // The value "EndPuzzle" carries: 1 solved, else 0.
  virtual int EndValue() const { return m_bSolved ? 1 : 0; }

 protected:
  // The puzzle's own starting state, after the shared one.
  virtual void Start() {}
  // Step 7: hit tests and moves; gives the cursor.
  virtual int Play(const PuzzleLatch& /*latch*/) { return kArrowCursor; }
  // Step 8: the win test and the bonus it gives.
  virtual bool IsWon() const { return false; }
  virtual int Bonus() const { return 0; }
  // The least number of moves, taken off the stored count at the win.
  virtual int MinimumMoves() const { return 0; }
  // Painted after the background and the bar.
  virtual void DrawPuzzle() {}

  // Steps 1 to 3: the interface, the back button and bonus counter, the
  // sounds of the place behind the screen.
  void UpdateShared(int gameTimeMs);
  PuzzleLatch ReadLatch() const;
  // Step 5.
  void Blink(uint32_t now);
  void Win(int bonus);
  // The module asks for its stop once per frame at most.
  void StopOnce();
  void PlaySound(const char* name);
  void PlayRandomSound(const char* const (&names)[3]);
  // The sprite made from the layout's entry `index`; null when it could not
  // be made, or when a script has destroyed it since.
  CSprItem* Sprite(size_t index) const;
  // Places the sprite at a pixel offset from the frame's own placement,
  // with that frame when the sprite has it.
  void Place(CSprItem* sprite, int frame, int px, int py) const;
  void Paint(CSprItem* sprite, int frame, int px, int py) const;
  bool HitAt(CSprItem* sprite, int frame, int px, int py, const PuzzleLatch& latch) const;
  bool IsBuilt() const { return m_built; }
  CMainInterface* Main() const { return m_pMainInterface; }
  uint32_t Now() const;

  bool m_bSolved = false;
  bool m_bInputLock = true;
  bool m_bBlinking = true;
  bool m_bIndicatorVisible = true;
  uint32_t m_uBlinkStart = 0;
  uint32_t m_uLastToggle = 0;
  int m_nMoves = 0;

 private:
  void BuildItems();
  void DestroySounds();
  void NotifyEnd();
  void DeleteSprites();

  const PuzzleScreenLayout& m_layout;
  std::vector<CSprItem*> m_sprites;  // owned through the core's item list
  bool m_built = false;
  bool m_tornDown = false;
  bool m_stopAsked = false;
};
