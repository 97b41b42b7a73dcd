#pragma once

#include "platform/input/BufferedInput.h"

union SDL_Event;

namespace plat {

// Keyboard and mouse through SDL2's events, which the application's event
// pump delivers. Key repeats are dropped; keys without a scan code in the
// game's set are dropped. Each mouse move gives its deltas and the pointer's
// place in the frame (SDL's renderer scales both to the frame): an absolute
// pointer (a tablet, a remote desktop, a test's fake moves) is followed as
// a mouse is, which SDL's relative mode would not report at all. An
// exclusive mouse keeps the pointer inside the window while it is acquired.
class SdlInput : public BufferedInput {
 public:
  SdlInput();
  ~SdlInput() override;
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  void Acquire(InputDevice device) override;
  void Unacquire(InputDevice device) override;
  void SetExclusiveMouse(bool exclusive) override;
  void PlacePointer(int x, int y) override;

  void OnEvent(const SDL_Event& event);

 private:
  void UpdateGrab();

  int m_listener = 0;
};

// The game's scan code of an SDL scancode, 0 for keys outside the game's set.
uint8_t ScanCodeOfSdlScancode(int sdlScancode);

}  // namespace plat
