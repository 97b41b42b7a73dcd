#include "platform/input/BufferedInput.h"

#include <algorithm>
#include <limits>

#include "platform/text/CodePage.h"

namespace plat {

namespace {

// The first code point of a UTF-8 text; 0 when it is empty or malformed.
char32_t FirstCodePoint(std::string_view utf8) {
  if (utf8.empty()) return 0;
  const auto lead = static_cast<uint8_t>(utf8[0]);
  int length = 0;
  char32_t value = 0;
  if (lead < 0x80) return lead;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    value = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return 0;
  }
  if (utf8.size() < static_cast<size_t>(length)) return 0;
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(utf8[static_cast<size_t>(i)]);
    if ((next & 0xC0) != 0x80) return 0;
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

// The single byte of the process code page that stands for `character`.
uint8_t CodePageByte(char32_t character) {
  if (character == 0) return 0;
  const CCodePage& codePage = ProcessCodePage();
  for (uint32_t code = 1; code < 256; ++code) {
    if (!codePage.IsLeadByte(static_cast<uint8_t>(code)) && codePage.Decode(code) == character) {
      return static_cast<uint8_t>(code);
    }
  }
  return 0;
}

// Movement piles up between reads; a flood of it stops at the int range.
int SaturatingAdd(int total, int64_t more) {
  return static_cast<int>(std::clamp<int64_t>(total + more, std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

}  // namespace

void BufferedInput::Acquire(InputDevice device) {
  (device == InputDevice::Keyboard ? m_keyboardAcquired : m_mouseAcquired) = true;
}

void BufferedInput::Unacquire(InputDevice device) {
  if (device == InputDevice::Keyboard) {
    m_keyboardAcquired = false;
    m_keys.clear();
  } else {
    m_mouseAcquired = false;
    m_mouse = {};
    m_buttonChanges = {};
  }
}

bool BufferedInput::IsAcquired(InputDevice device) const {
  return device == InputDevice::Keyboard ? m_keyboardAcquired : m_mouseAcquired;
}

InputResult BufferedInput::ReadKeys(KeyEvent* events, int capacity, int& count) {
  count = 0;
  if (!m_keyboardAcquired) return InputResult::NotAcquired;
  while (count < capacity && !m_keys.empty()) {
    events[count++] = m_keys.front();
    m_keys.pop_front();
  }
  return InputResult::Ok;
}

// Each button changes at most once a read: the game polls the buttons once
// a frame, so a click between two reads is seen down by one and up by the
// next instead of leaving no trace.
InputResult BufferedInput::ReadMouse(MouseState& state) {
  if (!m_mouseAcquired) return InputResult::NotAcquired;
  for (size_t button = 0; button < m_buttonChanges.size(); ++button) {
    if (m_buttonChanges[button] == 0) continue;
    m_mouse.buttons[button] = !m_mouse.buttons[button];
    --m_buttonChanges[button];
  }
  state = m_mouse;
  m_mouse.dx = 0;
  m_mouse.dy = 0;
  m_mouse.wheel = 0;
  m_mouse.placed = false;
  return InputResult::Ok;
}

void BufferedInput::PushKey(uint8_t scanCode, bool pressed) {
  if (!m_keyboardAcquired || m_keys.size() >= kKeyCapacity) return;
  m_keys.push_back({scanCode, pressed});
  if (pressed) m_lastPressed = scanCode;
}

void BufferedInput::PushText(std::string_view utf8) {
  if (m_lastPressed < 0) return;
  m_characters[m_lastPressed] = CodePageByte(FirstCodePoint(utf8));
}

void BufferedInput::PushMotion(int dx, int dy) {
  if (!m_mouseAcquired) return;
  m_mouse.dx = SaturatingAdd(m_mouse.dx, dx);
  m_mouse.dy = SaturatingAdd(m_mouse.dy, dy);
}

void BufferedInput::PushPlace(int x, int y) {
  if (!m_mouseAcquired) return;
  m_mouse.placed = true;
  m_mouse.x = x;
  m_mouse.y = y;
}

void BufferedInput::PlacePointer(int x, int y) {
  if (!m_mouse.placed) return;
  m_mouse.x = x;
  m_mouse.y = y;
}

void BufferedInput::PushWheel(int steps) {
  if (m_mouseAcquired) m_mouse.wheel = SaturatingAdd(m_mouse.wheel, static_cast<int64_t>(steps) * 120);
}

// A change is kept only when it differs from the button's last one; past
// the capacity a whole click is dropped, which keeps the last state.
void BufferedInput::PushButton(int button, bool pressed) {
  if (!m_mouseAcquired || button < 0 || button >= static_cast<int>(m_mouse.buttons.size())) return;
  const auto index = static_cast<size_t>(button);
  int& changes = m_buttonChanges[index];
  const bool latest = m_mouse.buttons[index] != (changes % 2 == 1);
  if (pressed == latest) return;
  changes += changes < kButtonChangeCapacity ? 1 : -1;
}

}  // namespace plat
