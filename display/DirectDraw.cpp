/*
 * Keeps the process-wide display state in one registry that the functions here read and change.
 * The window and input backends are made when first asked for, unless installed beforehand.
 * Choosing a driver tears down what was built over the former one, reads the display modes from
 * the backend and starts Direct3D with an empty device list. Releasing mostly lowers flags, so the
 * mode list and the last viewport rectangle stay readable afterwards.
 */
#include "display/DirectDraw.h"

#include "display/DirectDrawWindow.h"
#include "platform/display/Display.h"
#include "platform/input/Input.h"

namespace {

struct Registry {
  std::unique_ptr<plat::IDisplay> display;
  std::unique_ptr<plat::IInput> input;
  bool driversListed = false;
  CDirectDraw::DriverList drivers;
  CDirectDraw::DriverInfo* driver = nullptr;
  bool directDraw = false;
  CDirectDraw::ModeList modes;
  bool direct3D = false;
  CDirect3D::DeviceList devices;
  CDirect3D::DeviceInfo* device = nullptr;
  std::list<CPixelFormat> zBufferFormats;
  bool viewport = false;
  CRect viewportRect;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

// The display comes first because the input backend is made to suit a headless or real display.
// Each is tested on its own, so an installed display with a null input still gets a matching one.
void EnsureBackends() {
  Registry& registry = TheRegistry();
  if (!registry.display) registry.display = plat::CreateDisplay();
  if (!registry.input) registry.input = plat::CreateInput(registry.display->IsHeadless());
}

CPixelFormat FormatOfDepth(int bitsPerPixel) {
  // Every depth other than 16 takes the 32-bit layout, so a 24-bit mode is listed as X8R8G8B8.
  return CPixelFormat(bitsPerPixel == 16 ? PIXEL_R5G6B5 : PIXEL_X8R8G8B8);
}

}  // namespace

void InstallDisplayBackends(std::unique_ptr<plat::IDisplay> display, std::unique_ptr<plat::IInput> input) {
  // Must run before the registry is wiped, so that the window gives up its surfaces while the old
  // backends still exist.
  ReleaseAllDirectX();
  Registry& registry = TheRegistry();
  registry = Registry{};
  registry.display = std::move(display);
  registry.input = std::move(input);
}

plat::IDisplay& DisplayBackend() {
  EnsureBackends();
  return *TheRegistry().display;
}

plat::IInput& InputBackend() {
  EnsureBackends();
  return *TheRegistry().input;
}

void ReleaseAllDirectX() {
  CDirect3DViewport::Release();
  if (CDirectDrawWindow* window = CDirectDrawWindow::Instance()) window->ReleaseSurfaces();
  CDirect3D::Release();
  CDirectDraw::Release();
}

// ---------------------------------------------------------------- CDirectDraw

CDirectDraw::DriverList::iterator CDirectDraw::DriverBegin() {
  Registry& registry = TheRegistry();
  // Filled once; later calls leave the list nodes alone, so the address Driver stores stays valid
  // until the registry is wiped.
  if (!registry.driversListed) {
    registry.driversListed = true;
    registry.drivers.clear();
    registry.drivers.push_back({"Primary Display Driver", "display", true});
  }
  return registry.drivers.begin();
}

CDirectDraw::DriverList::iterator CDirectDraw::DriverEnd() { return TheRegistry().drivers.end(); }

void CDirectDraw::Driver(DriverInfo& driver) {
  // Releasing first nulls the selected device, which would otherwise point into the device list
  // that Initialize clears below.
  ReleaseAllDirectX();
  Registry& registry = TheRegistry();
  registry.driver = &driver;
  registry.directDraw = true;
  registry.modes.clear();
  for (const plat::DisplayMode& mode : DisplayBackend().Modes()) {
    registry.modes.push_back({static_cast<uint32_t>(mode.width), static_cast<uint32_t>(mode.height),
                              FormatOfDepth(mode.bitsPerPixel)});
  }
  CDirect3D::Initialize();
}

CDirectDraw::DriverInfo* CDirectDraw::GetDriver() { return TheRegistry().driver; }
bool CDirectDraw::IsCreated() { return TheRegistry().directDraw; }
const CDirectDraw::ModeList& CDirectDraw::Modes() { return TheRegistry().modes; }
// Only the flag drops; the driver and its modes stay.
void CDirectDraw::Release() { TheRegistry().directDraw = false; }

// ---------------------------------------------------------------- CDirect3D

void CDirect3D::Initialize() {
  Registry& registry = TheRegistry();
  registry.direct3D = true;
  registry.devices.clear();
}

CDirect3D::DeviceList& CDirect3D::Devices() { return TheRegistry().devices; }

void CDirect3D::SetDevice(DeviceInfo* device) {
  Registry& registry = TheRegistry();
  registry.device = device;
  registry.zBufferFormats.clear();
}

CDirect3D::DeviceInfo* CDirect3D::GetDevice() { return TheRegistry().device; }
const std::list<CPixelFormat>& CDirect3D::ZBufferFormats() { return TheRegistry().zBufferFormats; }

void CDirect3D::Release() {
  Registry& registry = TheRegistry();
  registry.direct3D = false;
  registry.device = nullptr;
}

// ---------------------------------------------------------------- CDirect3DViewport

void CDirect3DViewport::Viewport(const CRect& rect) {
  Registry& registry = TheRegistry();
  registry.viewport = true;
  registry.viewportRect = rect;
}

CRect CDirect3DViewport::Viewport() { return TheRegistry().viewportRect; }
bool CDirect3DViewport::Exists() { return TheRegistry().viewport; }
// The rectangle is kept, so ask Exists() whether it still counts.
void CDirect3DViewport::Release() { TheRegistry().viewport = false; }
