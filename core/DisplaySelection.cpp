/*
 * Finds the display driver and the 3D device by name in the display layer's lists, makes them
 * current and logs what was chosen. The version globals are filled by a probe during static
 * initialization, and both selection functions check the version before they touch a driver. The
 * device search runs only after the driver has been made current.
 */
#include "core/DisplaySelection.h"

#include <ostream>

#include "base/Log.h"
#include "core/Core.h"
#include "display/DirectDraw.h"

uint32_t DirectXVersion = 0;
int DirectXPlatform = 0;

namespace {

constexpr uint32_t kRequiredVersion = 0x700;

// Initialized for its side effect, the probe; the value is not read. Static initializers in other
// source files may run earlier and still see 0 in both globals.
[[maybe_unused]] const bool g_probed = [] {
  ProbeDirectXVersion(DirectXVersion, DirectXPlatform);
  return true;
}();

// Gives a pointer into the display layer's list, not a copy, and null when no name matches
// exactly.
CDirectDraw::DriverInfo* FindDriver(const std::string& name) {
  for (auto it = CDirectDraw::DriverBegin(); it != CDirectDraw::DriverEnd(); ++it) {
    if (it->name == name) return &*it;
  }
  return nullptr;
}

// Null for an id outside these four, which makes LogScreenModes pass over the mode.
const char* SixteenBitName(int id) {
  switch (id) {
    case 136: return "Pixel format rgb555";
    case 137: return "Pixel format bgr555";
    case 138: return "Pixel format rgb565";
    case 139: return "Pixel format bgr565";
    default: return nullptr;
  }
}

void LogScreenModes() {
  const CCore* core = GetCore();
  for (const CDirectDraw::ModeInfo& mode : CDirectDraw::Modes()) {
    if (mode.width != core->GetScreenWidth() || mode.height != core->GetScreenHeight()) continue;
    const char* name = SixteenBitName(mode.format.GetId());
    if (name == nullptr) continue;
    LogMessage("Resolution : %d %d", core->GetScreenWidth(), core->GetScreenHeight());
    LogMessage("%s", name);
  }
}

}  // namespace

void ProbeDirectXVersion(uint32_t& version, int& platform) {
  version = kRequiredVersion;
  platform = 2;
}

bool SelectDisplayDriver(const std::string& driverName) {
  if (DirectXVersion < kRequiredVersion) return false;
  CDirectDraw::DriverInfo* driver = FindDriver(driverName);
  if (driver == nullptr) return false;
  CDirectDraw::Driver(*driver);
  LogScreenModes();
  return true;
}

bool SelectDisplayDevice(const std::string& driverName, const std::string& deviceName) {
  if (DirectXVersion < kRequiredVersion) return false;
  CDirectDraw::DriverInfo* driver = FindDriver(driverName);
  if (driver == nullptr) return false;
  CDirectDraw::Driver(*driver);
  // By reference, because SetDevice gets the address of the element; a loop copy would be gone
  // after the loop.
  for (CDirect3D::DeviceInfo& device : CDirect3D::Devices()) {
    if (device.name != deviceName) continue;
    LogMessage("%s", device.description.c_str());
    LogMessage("%s", device.name.c_str());
    CDirect3D::SetDevice(&device);
    LogMessage("Formats disponibles pour le ZBuffer : ");
    for (const CPixelFormat& format : CDirect3D::ZBufferFormats()) TraceStream << format.GetName() << '\n';
    return true;
  }
  // The driver chosen above stays current on this path.
  return false;
}
