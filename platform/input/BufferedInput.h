#pragma once

#include <array>
#include <deque>
#include <string_view>

#include "platform/input/Input.h"

namespace plat {

// The state both backends share: the key buffer, the mouse movement summed
// between reads with the pointer's last place, the held buttons with their changes not yet read, the
// acquisition of each device and the character each key last typed. A
// backend feeds it through the Push calls; what arrives for a device that is
// not acquired is dropped, as input meant for another window would be.
class BufferedInput : public IInput {
 public:
  // Keys beyond this many unread events are dropped.
  static constexpr size_t kKeyCapacity = 1024;
  // Unread changes of one button are held to this many (an even count): a
  // flood of clicks keeps its last state, not its length.
  static constexpr int kButtonChangeCapacity = 16;

  void Acquire(InputDevice device) override;
  void Unacquire(InputDevice device) override;
  bool IsAcquired(InputDevice device) const override;
  void SetExclusiveMouse(bool exclusive) override { m_exclusive = exclusive; }
  // Replaces a place not yet read; headless, there is no pointer to move.
  void PlacePointer(int x, int y) override;
  InputResult ReadKeys(KeyEvent* events, int capacity, int& count) override;
  InputResult ReadMouse(MouseState& state) override;
  uint8_t KeyCharacter(uint8_t scanCode) const override { return m_characters[scanCode]; }

  void PushKey(uint8_t scanCode, bool pressed);
  // Text typed by the last key pressed (UTF-8); its first character becomes
  // that key's character.
  void PushText(std::string_view utf8);
  void PushMotion(int dx, int dy);
  // The system pointer's place in the window; the last one before a read counts.
  void PushPlace(int x, int y);
  void PushWheel(int steps);
  void PushButton(int button, bool pressed);

  bool IsMouseExclusive() const { return m_exclusive; }

 private:
  bool m_keyboardAcquired = false;
  bool m_mouseAcquired = false;
  bool m_exclusive = false;
  std::deque<KeyEvent> m_keys;
  int m_lastPressed = -1;
  uint8_t m_characters[256] = {};
  MouseState m_mouse;
  // Per button, the changes pushed but not yet read, each the opposite of
  // the one before: a read takes one of them.
  std::array<int, 4> m_buttonChanges{};
};

// Headless input: tests push events straight into the buffer.
using HeadlessInput = BufferedInput;

}  // namespace plat
