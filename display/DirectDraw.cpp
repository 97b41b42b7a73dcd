#include "display/DirectDraw.h"

#include "display/DirectDrawWindow.h"
#include "platform/d3d/SoftwareDevice.h"
#include "platform/display/Display.h"
#include "platform/input/Input.h"

namespace {

struct Registry {
  std::unique_ptr<plat::IDisplay> display;
  std::unique_ptr<plat::IInput> input;
  std::unique_ptr<plat::IDevice3D> device3D;
  bool device3DInstalled = false;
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

void EnsureBackends() {
  Registry& registry = TheRegistry();
  if (!registry.display) registry.display = plat::CreateDisplay();
  if (!registry.input) registry.input = plat::CreateInput(registry.display->IsHeadless());
}

// The back buffer as the software device's target; its memory stays in
// place while the window is open.
plat::RenderTarget BackBufferTarget() {
  CDirectDrawSurface& back = CDirectDrawWindow::BackSurface;
  const int bits = static_cast<int>(back.format.bitsPerPixel);
  if (!back.IsCreated() || (bits != 16 && bits != 32)) return {};
  CSurfaceLock lock(back, SURFACE_LOCK_WRITE);
  return {back.pixels, static_cast<int>(back.width), static_cast<int>(back.height), back.RowBytes(),
          bits == 16 ? plat::TargetLayout::Rgb565 : plat::TargetLayout::Xrgb8888};
}

plat::IDevice3D* EnsureDevice3D() {
  Registry& registry = TheRegistry();
  if (!registry.device3DInstalled) {
    registry.device3D = std::make_unique<plat::SoftwareDevice>(&BackBufferTarget);
    registry.device3DInstalled = true;
  }
  return registry.device3D.get();
}

CPixelFormat FormatOfDepth(int bitsPerPixel) {
  return CPixelFormat(bitsPerPixel == 16 ? PIXEL_R5G6B5 : PIXEL_X8R8G8B8);
}

}  // namespace

void InstallDisplayBackends(std::unique_ptr<plat::IDisplay> display, std::unique_ptr<plat::IInput> input) {
  ReleaseAllDirectX();
  Registry& registry = TheRegistry();
  registry = Registry{};
  registry.display = std::move(display);
  registry.input = std::move(input);
}

void InstallDevice3D(std::unique_ptr<plat::IDevice3D> device) {
  CDirect3D::Release();
  Registry& registry = TheRegistry();
  registry.devices.clear();
  registry.device3D = std::move(device);
  registry.device3DInstalled = true;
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
  if (!registry.driversListed) {
    registry.driversListed = true;
    registry.drivers.clear();
    registry.drivers.push_back({"Primary Display Driver", "display", true});
  }
  return registry.drivers.begin();
}

CDirectDraw::DriverList::iterator CDirectDraw::DriverEnd() { return TheRegistry().drivers.end(); }

void CDirectDraw::Driver(DriverInfo& driver) {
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
void CDirectDraw::Release() { TheRegistry().directDraw = false; }

// ---------------------------------------------------------------- CDirect3D

void CDirect3D::Initialize() {
  Registry& registry = TheRegistry();
  registry.direct3D = true;
  registry.devices.clear();
  if (EnsureDevice3D() != nullptr) registry.devices.push_back({"Direct3D HAL", "Direct3D HAL", true});
}

CDirect3D::DeviceList& CDirect3D::Devices() { return TheRegistry().devices; }

void CDirect3D::SetDevice(DeviceInfo* device) {
  Registry& registry = TheRegistry();
  registry.device = device;
  registry.zBufferFormats.clear();
}

CDirect3D::DeviceInfo* CDirect3D::GetDevice() { return TheRegistry().device; }

plat::IDevice3D* CDirect3D::Device() {
  return TheRegistry().device != nullptr ? TheRegistry().device3D.get() : nullptr;
}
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
  if (plat::IDevice3D* device = CDirect3D::Device()) {
    device->SetViewport({rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1});
  }
}

CRect CDirect3DViewport::Viewport() { return TheRegistry().viewportRect; }
bool CDirect3DViewport::Exists() { return TheRegistry().viewport; }
void CDirect3DViewport::Release() { TheRegistry().viewport = false; }
