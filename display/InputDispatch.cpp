#include "display/InputDispatch.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <deque>

#include "base/Log.h"
#include "display/DirectDraw.h"
#include "display/DirectDrawWindow.h"
#include "display/DirectInput.h"
#include "display/KeyTable.h"
#include "platform/input/Input.h"
#include "platform/system/Messages.h"

uint8_t KeyState[256] = {};
uint32_t LastKey = 0;
int KeyboardMode = 0;
const uint8_t* KeyCodeOf = KeyTables().keyToVirtualKey.data();
const uint8_t* KeyOf = KeyTables().virtualKeyToKey.data();

CPoint MouseDelta;
int MouseWheelDelta = 0;
CPoint MousePosition;
float MouseSensitivity[2] = {1.0f, 1.0f};
CRect MouseClamp;
int MouseWheel = 0;
uint32_t MouseButtons = 0;
uint32_t MousePreviousButtons = 0;
uint32_t MouseChangedButton = 0;

namespace {

constexpr int kKeyEventsPerPass = 256;
// A device that stays lost after this many acquisitions is read next pass.
constexpr int kAcquireAttempts = 4;

std::array<std::shared_ptr<CKeyCallback>, 5> g_handlers;
std::unique_ptr<CDirectInputDevice> g_keyboard;
std::unique_ptr<CDirectInputDevice> g_mouse;
// Key events read but not yet dispatched. The frame polls KeyState once, so
// a key must not change twice in one pass: a press and its release in the
// same pass would leave no trace, and the release waits for the next pass.
std::deque<plat::KeyEvent> g_waitingKeys;
// The cursor as the last pass left it: when it stands elsewhere at the next,
// the game moved it, and the system pointer is put there too.
CPoint g_cursorAsRead;

// Handlers run from a copy of their slot, so one that replaces itself is
// not deleted under its own feet.
void Invoke(InputHandler slot) {
  const std::shared_ptr<CKeyCallback> handler = g_handlers[static_cast<size_t>(slot)];
  if (handler) handler->Invoke(nullptr);
}

bool IsLostOrUnacquired(HRESULT result) { return result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED; }

template <typename Read>
HRESULT ReadReacquiring(CDirectInputDevice& device, Read read) {
  HRESULT result = read();
  for (int attempt = 0; IsLostOrUnacquired(result) && attempt < kAcquireAttempts; ++attempt) {
    device.Acquire();
    result = read();
  }
  return result;
}

// Reads at most a pass's worth of events, counting those still waiting.
void ReadKeys() {
  plat::KeyEvent events[kKeyEventsPerPass];
  const int capacity = kKeyEventsPerPass - static_cast<int>(g_waitingKeys.size());
  if (capacity <= 0) return;
  int count = 0;
  const HRESULT result =
      ReadReacquiring(*g_keyboard, [&] { return g_keyboard->GetDeviceData(events, capacity, count); });
  if (IsLostOrUnacquired(result)) return;
  if (result < 0) ThrowDirectInputError("DXDispatch, keyboard handling", result);
  g_waitingKeys.insert(g_waitingKeys.end(), events, events + count);
}

// Events are dispatched in order until one would change a key a second
// time in this pass; it and those after it wait for the next.
void DispatchKeys() {
  if (!g_keyboard) return;
  ReadKeys();
  std::bitset<256> changed;
  while (!g_waitingKeys.empty()) {
    const plat::KeyEvent event = g_waitingKeys.front();
    const uint8_t state = event.pressed ? 1 : 0;
    if (KeyState[event.scanCode] != state) {
      if (changed[event.scanCode]) break;
      changed.set(event.scanCode);
    }
    g_waitingKeys.pop_front();
    KeyState[event.scanCode] = state;
    LastKey = event.scanCode;
    Invoke(event.pressed ? InputHandler::KeyDown : InputHandler::KeyUp);
  }
}

int Clamped(int64_t position, int low, int high) {
  return static_cast<int>(std::clamp<int64_t>(position, low, std::max(low, high)));
}

// The move is added in 64 bits: a wild delta must not wrap the position
// before it is clamped to the screen.
int MovedAndClamped(int position, int delta, float sensitivity, int low, int high) {
  return Clamped(int64_t{position} + static_cast<int64_t>(std::trunc(static_cast<double>(delta) * sensitivity)), low,
                 high);
}

// The cursor follows the system pointer to its place; only moves without a
// place move it by the deltas, scaled by the sensitivity. Either way the
// deltas stay the device's own, for the panorama.
void MoveCursor(const plat::MouseState& state) {
  if (state.placed) {
    MousePosition.x = Clamped(state.x, MouseClamp.left, MouseClamp.right);
    MousePosition.y = Clamped(state.y, MouseClamp.top, MouseClamp.bottom);
  } else {
    MousePosition.x = MovedAndClamped(MousePosition.x, state.dx, MouseSensitivity[0], MouseClamp.left, MouseClamp.right);
    MousePosition.y = MovedAndClamped(MousePosition.y, state.dy, MouseSensitivity[1], MouseClamp.top, MouseClamp.bottom);
  }
  g_cursorAsRead = MousePosition;
}

// The device gives each button at most one change a pass, as the keys are
// given, so a click between two frames is seen down by one and up by the next.
void DispatchMouse() {
  if (!g_mouse) return;
  if (MousePosition.x != g_cursorAsRead.x || MousePosition.y != g_cursorAsRead.y) {
    InputBackend().PlacePointer(MousePosition.x, MousePosition.y);
  }
  plat::MouseState state;
  const HRESULT result = ReadReacquiring(*g_mouse, [&] { return g_mouse->GetDeviceState(state); });
  if (IsLostOrUnacquired(result)) return;
  if (result < 0) ThrowDirectInputError("DXDispatch, mouse handling", result);
  MouseDelta = CPoint(state.dx, state.dy);
  MouseWheelDelta = state.wheel;
  if (state.dx != 0 || state.dy != 0 || state.wheel != 0) Invoke(InputHandler::MouseMove);
  MoveCursor(state);
  MouseWheel += state.wheel;
  MouseButtons = 0;
  for (size_t i = 0; i < state.buttons.size(); ++i) {
    if (state.buttons[i]) MouseButtons |= 1u << i;
  }
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t bit = 1u << i;
    if ((MouseButtons & bit) == (MousePreviousButtons & bit)) continue;
    MouseChangedButton = bit;
    Invoke((MouseButtons & bit) ? InputHandler::MouseButtonDown : InputHandler::MouseButtonUp);
  }
  MousePreviousButtons = MouseButtons;
}

// The window's events, then the messages: a quit ends the program at once,
// and the log says who asked for it.
void PumpMessages() {
  std::optional<plat::Message> message = plat::PollMessage();
  if (CDirectDrawWindow* window = CDirectDrawWindow::Instance()) window->HandleEvents();
  if (!message) message = plat::PollMessage();
  if (!message || message->type != plat::MessageType::Quit) return;
  LogMessage("Quit asked by %s.\n", message->origin);
  ExitApplication(nullptr, message->param);
}

std::unique_ptr<CDirectInputDevice> FirstDeviceOf(uint32_t type) {
  for (auto it = CDirectInput::DriverBegin(); it != CDirectInput::DriverEnd(); ++it) {
    if ((it->type & 0xFF) == type) return CDirectInputDevice::Driver(*it);
  }
  return nullptr;
}

}  // namespace

void SetInputHandler(InputHandler slot, const CKeyCallback* handler) {
  auto& target = g_handlers[static_cast<size_t>(slot)];
  if (handler == target.get()) return;
  target.reset(CloneHook(handler));
}

CKeyCallback* GetInputHandler(InputHandler slot) { return g_handlers[static_cast<size_t>(slot)].get(); }

void SetKeyboardMode(int mode) {
  const CKeyTables& tables = KeyTables();
  if (mode == 0) {
    KeyCodeOf = tables.keyToVirtualKey.data();
    KeyOf = tables.virtualKeyToKey.data();
  } else if (mode == 1) {
    KeyCodeOf = tables.keyToScanCode.data();
    KeyOf = tables.scanCodeToKey.data();
  } else {
    return;
  }
  KeyboardMode = mode;
}

bool IsKeyDown(int key) { return key > 0 && key < kKeyCount && KeyState[KeyCodeOf[key]] == 1; }

char GetKeyAscii() {
  // In virtual-key mode LastKey is taken as a virtual key; its key's scan
  // code says which character it typed.
  const CKeyTables& tables = KeyTables();
  const uint8_t code = static_cast<uint8_t>(LastKey);
  const uint8_t scanCode = KeyboardMode == 1 ? code : tables.keyToScanCode[tables.virtualKeyToKey[code]];
  const uint8_t character = InputBackend().KeyCharacter(scanCode);
  return character < 32 ? 0 : static_cast<char>(character);
}

void CreateKeyboard(unsigned /*displayFlags*/) {
  if (g_keyboard) return;
  g_keyboard = FirstDeviceOf(DIDEVTYPE_KEYBOARD);
  if (!g_keyboard) return;
  g_keyboard->Acquire();
  SetKeyboardMode(1);
}

void CreateMouse(unsigned displayFlags) {
  if (g_mouse) return;
  g_mouse = FirstDeviceOf(DIDEVTYPE_MOUSE);
  if (!g_mouse) return;
  g_mouse->SetExclusive((displayFlags & 0x4) == 0);
  g_mouse->Acquire();
}

CDirectInputDevice* KeyboardDevice() { return g_keyboard.get(); }
CDirectInputDevice* MouseDevice() { return g_mouse.get(); }

void DXDispatch(CTask& /*task*/) {
  CDirectDrawWindow* window = CDirectDrawWindow::Instance();
  if (window != nullptr && window->IsActiveFlag() && !window->IsOpening()) {
    DispatchKeys();
    DispatchMouse();
  }
  PumpMessages();
}

void ResetInputState() {
  g_keyboard.reset();
  g_mouse.reset();
  for (auto& handler : g_handlers) handler.reset();
  g_waitingKeys.clear();
  std::fill(std::begin(KeyState), std::end(KeyState), 0);
  LastKey = 0;
  SetKeyboardMode(0);
  MouseDelta = CPoint();
  MouseWheelDelta = 0;
  MousePosition = CPoint();
  g_cursorAsRead = CPoint();
  MouseClamp = CRect();
  MouseWheel = 0;
  MouseButtons = MousePreviousButtons = MouseChangedButton = 0;
}
