#pragma once

// A booted game for the module tests: the clocks stepped by hand, the
// random generator seeded, the module and interface scripts each module
// asks for, sprite files for the puzzles' controls at known pixels, the
// mouse set by hand, and a main interface that writes down what the
// modules ask of it.
#include <string>
#include <vector>

#include "game/MainInterface.h"
#include "tests/gameboot/HeadlessGame.h"

namespace gameboot {

// The main interface, writing down each borrowing operation as one line
// ("AddBonus 10 2000", "Attach", ...).
class RecordingMainInterface : public CMainInterface {
 public:
  using CMainInterface::CMainInterface;
  void AttachToModuleScreen(CWidgetContainer* root, MainInterfaceWidgetState& state) override;
  void DetachFromModuleScreen(CWidgetContainer* root, const MainInterfaceWidgetState& state,
                              bool clearText) override;
  void DisplayBackToGame(bool shown) override;
  void PlayBackSound() override;
  void AddBonus(int amount, int ms) override;
  void DisplayTextById(int textId, const uint32_t* colour, int mode) override;
  bool PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour, CSoundManagerEx* sounds) override;
  void StopDialog() override;

  std::vector<std::string> calls;
};

class ModuleHarness : public HeadlessGame {
 public:
  // Where the puzzles' control sprites put their frames, in screen pixels.
  static constexpr int kTaquinButtonsX = 100, kTaquinButtonsY = 50;
  static constexpr int kCircuitHandlesX = 50, kCircuitHandlesY = 20;
  static constexpr int kButtonSize = 40;
  // The Rotate board's pieces, placed by their frames so that the board
  // fits the screen; the tray's five slots in a row below it, kKeyPitch
  // apart.
  static constexpr int kRotatePiecesX = -197, kRotatePiecesY = -188;
  static constexpr int kRotateTrayX = 40, kRotateTrayY = 400;
  // The symbol keypad's ten keys in two rows of five, kKeyPitch apart; the
  // letter keypad's digit keys (placed by the screen 389, 307 further) and
  // letter keys (placed by the screen alone).
  static constexpr int kKeypadKeysX = 300, kKeypadKeysY = 100, kKeyPitch = 50;
  static constexpr int kLetterPadDigitsX = -300, kLetterPadDigitsY = -250;
  static constexpr int kLetterPadLettersX = 100, kLetterPadLettersY = 300;
  // A sprite file of square frames of one colour with their export offsets.
  static std::string SquareSprite(int frames, int size, int x, int y);
  // Ten keys of `looks` frames each, key k's frames placed at its own key
  // of two rows of five from (x, y).
  static std::string KeySprite(int looks, int x, int y);
  // A script table that writes down what it hears in `heard`, as
  // "TABLE:item:event:value;" each.
  static std::string RecordingScript(const std::string& table);
  // A line of the text table with a voice of two seconds.
  static constexpr int kSpokenLine = 60;

 protected:

  void SetUp() override;
  // Boots and puts the recording main interface in place.
  void BootGame();
  // Drops a script of the data folder (before BootGame).
  void RemoveGameFile(const std::string& name);

  // Asks the factory for the module; the start runs at the next frame.
  CScriptObject* Start(const std::string& name);
  // The pointer at a pixel and the left button, then one frame of 1/60 s.
  void Frame(int x, int y, bool down);
  // A press and a release at a pixel: two frames.
  void Click(int x, int y);
  // Frames at the pointer's place until `ms` have passed.
  void Wait(int ms);
  template <class Screen>
  Screen* Current() const {
    return dynamic_cast<Screen*>(Game().GetCurInterface());
  }
  RecordingMainInterface& Main() const;
  // The main interface speaks the spoken line itself, as the game's main
  // interface would (the recording one only writes dialogues down).
  bool SpeakLine();
  // Whether the spoken line's voice is still in the main interface's sounds.
  bool IsLineSounding() const;
  // The calls the main interface heard that begin with `prefix`.
  std::vector<std::string> MainCalls(const std::string& prefix) const;
  // What the main interface's script heard since the last call, as
  // "item:event:value;" each.
  std::string InterfaceEvents();

  int m_x = 0;
  int m_y = 0;
  bool m_down = false;
};

}  // namespace gameboot
