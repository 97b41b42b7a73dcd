#pragma once

#include <array>
#include <cstdint>
#include <memory>

// The keyboard and the mouse as the game reads them: key events buffered in
// order with their scan codes (no auto-repeat), a mouse read as relative
// movement with the system pointer's place, wheel steps and four buttons. Each device delivers only while it
// is acquired (the window has the focus). Two backends: SDL2 and headless.
namespace plat {

enum class InputDevice { Keyboard, Mouse };

enum class InputResult { Ok, NotAcquired };

// One key event: the scan code of the key (the set the key tables use, with
// 0x80 on extended keys) and whether it went down.
struct KeyEvent {
  uint8_t scanCode = 0;
  bool pressed = false;
};

// What the mouse did since the last read. A button changes at most once a
// read: a click made between two reads is held in one and released in the
// next, so a reader that polls once a frame sees every click.
struct MouseState {
  int dx = 0;
  int dy = 0;
  // Where the system pointer stands in the window, in frame pixels, when it
  // moved since the last read. A tablet, a remote desktop or a mouse alike
  // put it there, and the game's cursor follows; only moves without a place
  // (the headless backend's) move the cursor by the deltas.
  bool placed = false;
  int x = 0;
  int y = 0;
  int wheel = 0;  // 120 per notch, positive away from the player
  std::array<bool, 4> buttons{};  // left, right, middle, fourth: held as of this read
};

class IInput {
 public:
  virtual ~IInput() = default;

  virtual void Acquire(InputDevice device) = 0;
  virtual void Unacquire(InputDevice device) = 0;
  virtual bool IsAcquired(InputDevice device) const = 0;
  // With an exclusive mouse the system cursor neither shows nor leaves the
  // window; the game moves its own.
  virtual void SetExclusiveMouse(bool exclusive) = 0;
  // The game moved its cursor itself (to the screen's middle, say): the
  // system pointer is put there too, so that its next place does not undo
  // the move. A place not yet read becomes this one; the deltas are kept.
  virtual void PlacePointer(int x, int y) = 0;

  // Takes up to `capacity` buffered key events, oldest first.
  virtual InputResult ReadKeys(KeyEvent* events, int capacity, int& count) = 0;
  virtual InputResult ReadMouse(MouseState& state) = 0;

  // The character the key last typed in the current layout, as a byte of
  // the process code page; 0 for none (or one the code page cannot hold).
  virtual uint8_t KeyCharacter(uint8_t scanCode) const = 0;
};

// The SDL2 backend when SDL's video runs, else the headless one.
std::unique_ptr<IInput> CreateInput(bool headless);

}  // namespace plat
