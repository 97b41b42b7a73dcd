#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "display/Exception.h"
#include "platform/input/Input.h"

constexpr uint32_t DIDEVTYPE_MOUSE = 2;
constexpr uint32_t DIDEVTYPE_KEYBOARD = 3;

class CDirectInput {
 public:
  struct DeviceInstance {
    uint32_t type = 0;  // the low byte is the DIDEVTYPE_ kind
    std::string name;
  };
  using DeviceList = std::list<DeviceInstance>;

  // The input devices, listed on the first call: a keyboard and a mouse.
  static DeviceList::iterator DriverBegin();
  static DeviceList::iterator DriverEnd();
};

// One keyboard or mouse over the input backend, answering with DirectInput
// results so that the dispatch can tell a device to re-acquire from a
// failure.
class CDirectInputDevice {
 public:
  // The device an instance describes; null for a kind that is neither.
  static std::unique_ptr<CDirectInputDevice> Driver(const CDirectInput::DeviceInstance& instance);

  explicit CDirectInputDevice(plat::InputDevice kind) : m_kind(kind) {}

  HRESULT Acquire();
  HRESULT Unacquire();
  // The mouse only: exclusive keeps the system cursor out of the game.
  void SetExclusive(bool exclusive);
  // Buffered key events, oldest first (the keyboard).
  HRESULT GetDeviceData(plat::KeyEvent* events, int capacity, int& count);
  // The movement and buttons since the last read (the mouse).
  HRESULT GetDeviceState(plat::MouseState& state);

 private:
  plat::InputDevice m_kind;
};
