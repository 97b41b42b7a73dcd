#pragma once

#include <list>
#include <memory>
#include <string>

#include "base/Rect.h"
#include "display/PixelFormat.h"

namespace plat {
class IDevice3D;
class IDisplay;
class IInput;
}  // namespace plat

// The display's process-wide objects: the window backend, the drivers and
// display modes it offers, the Direct3D device list and the viewport. The
// backend is made on first use (SDL2 when a screen can be reached, else
// headless) unless one was installed before.

// Installs the backends every display and input object works through,
// forgetting everything built over the previous ones (tests, and a program
// that chooses its backend).
void InstallDisplayBackends(std::unique_ptr<plat::IDisplay> display, std::unique_ptr<plat::IInput> input);
plat::IDisplay& DisplayBackend();
plat::IInput& InputBackend();
// Installs the 3D device that Direct3D lists as "Direct3D HAL". Until one is
// installed the software device drawing into the window's back buffer is
// made on first need; a null device leaves Direct3D without devices.
void InstallDevice3D(std::unique_ptr<plat::IDevice3D> device);

// Releases, in this order, the viewport, the Direct3D device, the window's
// surfaces, the Direct3D object and the DirectDraw object. Repeating it does
// nothing.
void ReleaseAllDirectX();

class CDirectDraw {
 public:
  struct DriverInfo {
    std::string description;
    std::string name;
    bool canRenderWindowed = true;
  };
  struct ModeInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    CPixelFormat format;
  };
  using DriverList = std::list<DriverInfo>;
  using ModeList = std::list<ModeInfo>;

  // The drivers the machine offers, listed on the first call: one, "display".
  static DriverList::iterator DriverBegin();
  static DriverList::iterator DriverEnd();
  // Releases every DirectX object, makes `driver` current, creates its
  // DirectDraw object, lists its display modes and initialises Direct3D.
  static void Driver(DriverInfo& driver);
  static DriverInfo* GetDriver();
  static bool IsCreated();
  static const ModeList& Modes();
  static void Release();
};

class CDirect3D {
 public:
  struct DeviceInfo {
    std::string description;
    std::string name;
    bool hardware = false;
  };
  using DeviceList = std::list<DeviceInfo>;

  // Lists the Direct3D devices of the current driver: the installed 3D
  // device, reported as the hardware device "Direct3D HAL".
  static void Initialize();
  static DeviceList& Devices();
  static void SetDevice(DeviceInfo* device);
  static DeviceInfo* GetDevice();
  // The device the engine draws through once one is selected, else null.
  static plat::IDevice3D* Device();
  static const std::list<CPixelFormat>& ZBufferFormats();
  static void Release();
};

class CDirect3DViewport {
 public:
  // The viewport covers the inclusive rectangle, on the 3D device too;
  // reading gives it back.
  static void Viewport(const CRect& rect);
  static CRect Viewport();
  static bool Exists();
  static void Release();
};
