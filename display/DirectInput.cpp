/*
 * Presents the input backend as devices that answer in DirectInput results. DriverBegin lists the
 * two kinds, Driver turns a listed instance into a device, and each device forwards its calls to
 * the backend by kind. A read that does not succeed comes back as DIERR_NOTACQUIRED, the cue to
 * acquire again.
 */
#include "display/DirectInput.h"

#include "display/DirectDraw.h"

namespace {

struct InputRegistry {
  bool listed = false;
  CDirectInput::DeviceList devices;
};

InputRegistry& TheInputRegistry() {
  static InputRegistry registry;
  return registry;
}

HRESULT ResultOf(plat::InputResult result) {
  return result == plat::InputResult::Ok ? DI_OK : DIERR_NOTACQUIRED;
}

}  // namespace

CDirectInput::DeviceList::iterator CDirectInput::DriverBegin() {
  InputRegistry& registry = TheInputRegistry();
  if (!registry.listed) {
    registry.listed = true;
    registry.devices = {{DIDEVTYPE_MOUSE, "Mouse"}, {DIDEVTYPE_KEYBOARD, "Keyboard"}};
  }
  return registry.devices.begin();
}

// Does not fill the list, so DriverBegin has to come first.
CDirectInput::DeviceList::iterator CDirectInput::DriverEnd() { return TheInputRegistry().devices.end(); }

std::unique_ptr<CDirectInputDevice> CDirectInputDevice::Driver(const CDirectInput::DeviceInstance& instance) {
  // Only the low byte counts: 0x0102 is still a mouse.
  switch (instance.type & 0xFF) {
    case DIDEVTYPE_KEYBOARD: return std::make_unique<CDirectInputDevice>(plat::InputDevice::Keyboard);
    case DIDEVTYPE_MOUSE: return std::make_unique<CDirectInputDevice>(plat::InputDevice::Mouse);
    default: return nullptr;
  }
}

// Answers DI_OK whatever the backend did; a failure can only show at a later read.
HRESULT CDirectInputDevice::Acquire() {
  InputBackend().Acquire(m_kind);
  return DI_OK;
}

HRESULT CDirectInputDevice::Unacquire() {
  InputBackend().Unacquire(m_kind);
  return DI_OK;
}

void CDirectInputDevice::SetExclusive(bool exclusive) {
  if (m_kind == plat::InputDevice::Mouse) InputBackend().SetExclusiveMouse(exclusive);
}

HRESULT CDirectInputDevice::GetDeviceData(plat::KeyEvent* events, int capacity, int& count) {
  // Set first so that a refused call also reports no events.
  count = 0;
  if (m_kind != plat::InputDevice::Keyboard) return DDERR_INVALIDPARAMS;
  return ResultOf(InputBackend().ReadKeys(events, capacity, count));
}

HRESULT CDirectInputDevice::GetDeviceState(plat::MouseState& state) {
  if (m_kind != plat::InputDevice::Mouse) return DDERR_INVALIDPARAMS;
  return ResultOf(InputBackend().ReadMouse(state));
}
