#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/Surface.h"

namespace plat {
class IDisplay;
}

// The movie library's own display library: one device per display, opened
// for a window in full screen (mode 1) or in a window (mode 2), with a back
// surface that Present shows, off-screen surfaces, registered surface
// records, blits and colour helpers. Every failure leaves a numbered error
// whose text the library formats. Here the device is the engine's display
// layer: surfaces live in system memory (no video or AGP memory), are never
// lost, and the palette, GDI and Direct3D texture services, which have
// nothing to stand on, fail with their own error codes. One thread uses a
// manager.

struct DDModeRecord {
  uint32_t size = 20;
  int width = 0, height = 0, bitsPerPixel = 0, refreshRate = 0;
};

struct DDDeviceRecord {
  uint32_t size = 48;
  const void* guid = nullptr;  // null: the primary display driver
  std::string description;
  std::string driverName;
  std::vector<DDModeRecord> modes;
  int device3DCount = 0;
};

// The record of a surface the manager registered, with the bitmap file it was
// loaded from; every operation refuses a record whose size is not 40.
struct CDDSURFACE {
  using RestoreCallback = CMemorySurface* (*)(void* manager, CDDSURFACE* record, const char* file, int flags,
                                              uint32_t caps);
  uint32_t size = 40;
  CMemorySurface* surface = nullptr;
  std::string fileName;
  RestoreCallback restore = nullptr;
  bool colourKeySet = false;
  int keyRed = 0, keyGreen = 0, keyBlue = 0, keyAlpha = 0;
  uint32_t caps = 0;
};

struct DDPixelFormatInfo {
  uint32_t size = 56;
  uint32_t bitsPerPixel = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
  int redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
  int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
};

class DirectDrawManager {
 public:
  static constexpr int kVersion = 102026;
  static constexpr const char* kBanner = "Vesk DirectDraw Library Version 1.02.2 DX6";
  enum Mode { kFullScreen = 1, kWindowed = 2 };
  // Surface capability bits.
  static constexpr uint32_t kCapsSystemMemory = 0x800;
  static constexpr uint32_t kCapsVideoMemory = 0x4000;

  enum Error {
    kErrorOpenTwice = -2010,
    kErrorCloseNotOpened = -2020,
    kErrorCreateObject = -2030,
    kErrorCooperativeLevel = -2040,
    kErrorNotOpen = -2060,
    kErrorEnumerateDevices = -2080,
    kErrorOutOfMemory = -2120,
    kErrorFatal = -2130,
    kErrorDeviceCaps = -2270,
    kErrorNotInitialised = -2350,
    kErrorBadParameter = -2360,
    kErrorUnsupportedVersion = -2410,
    kErrorWindow = -2420,
    kErrorNotInstalled = -2430,
    kErrorBadVersionDetail = -2440,
    kErrorSetDisplayMode = -2500,
    kErrorCreateSurface = -2510,
    kErrorAttachedSurface = -2520,
    kErrorInterface = -2530,
    kErrorFlip = -2550,
    kErrorBlitFast = -2560,
    kErrorBlit = -2570,
    kErrorCreateClipper = -2580,
    kErrorClipperWindow = -2590,
    kErrorSetClipper = -2600,
    kErrorClipList = -2610,
    kErrorSetColourKey = -2620,
    kErrorGetColourKey = -2630,
    kErrorEnumerateSurfaces = -2640,
    kErrorDeviceId = -2660,
    kErrorAvailableMemory = -2670,
    kErrorCreatePalette = -2680,
    kErrorSetPalette = -2690,
    kErrorGetPalette = -2700,
    kErrorSetPaletteEntries = -2710,
    kErrorGetPaletteEntries = -2720,
    kErrorLockResource = -2730,
    kErrorGetDC = -2740,
    kErrorReleaseDC = -2750,
    kErrorLock = -2760,
    kErrorUnlock = -2770,
    kErrorEnumerate3D = -2780,
    kErrorSurfaceDescription = -2790,
    kErrorLoadTexture = -2800,
    kErrorMonitorInformation = -2810,
    kErrorCreateFont = -2820,
  };

  DirectDrawManager() { Reset(); }
  ~DirectDrawManager();
  DirectDrawManager(const DirectDrawManager&) = delete;
  DirectDrawManager& operator=(const DirectDrawManager&) = delete;

  void Reset();
  // Another version than kVersion shows a warning box first and then goes on
  // as with kVersion. With `checkVersion` the installed DirectDraw's version
  // is read: there is none here (-2430, 0).
  int Open(int version, bool checkVersion);
  void Shutdown();
  // Opens the device for the window (the display): mode 1 full screen, 2 in
  // a window; then 640 x 480 x 16.
  int OpenDevice(plat::IDisplay* window, const DDDeviceRecord* device, int mode, uint32_t flags);
  void Close();

  int GetDeviceCount() const { return int(m_devices.size()); }
  const DDDeviceRecord* GetDevice(int index) const;
  int GetDeviceIndex(const DDDeviceRecord* device) const;
  // Null: the current device. 0 for a record of another size.
  int GetModeCount(const DDDeviceRecord* device) const;
  const DDModeRecord* GetMode(const DDDeviceRecord* device, int index) const;

  int SetCooperativeLevel(plat::IDisplay* window, int kind);
  int SetFullScreen();
  int SetWindowed();
  int ToggleFullScreen() { return m_fullScreen ? SetWindowed() : SetFullScreen(); }
  int SetDisplayMode(int width, int height, int bitsPerPixel, int refreshRate);
  int SetResolution(int width, int height) { return SetDisplayMode(width, height, m_bitsPerPixel, m_refreshRate); }
  int ResizeBackSurface(int width, int height);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetBitDepth() const { return m_bitsPerPixel; }
  int GetRefreshRate() const { return m_refreshRate; }
  int GetFramesPerSecond() const { return m_framesPerSecond; }
  bool IsOpen() const { return m_open; }
  bool IsFullScreen() const { return m_fullScreen; }
  CMemorySurface* GetBackSurface() const { return m_back.get(); }
  const std::string& GetBanner() const { return m_banner; }

  // Shows the back surface.
  int Present();

  // Surfaces live until ReleaseSurface or Close.
  CMemorySurface* CreateOffscreenSurface(int width, int height, uint32_t caps);
  void ReleaseSurface(CMemorySurface* surface);
  CDDSURFACE* CreateSurfaceObject(int width, int height, uint32_t caps);
  int DeleteSurfaceObject(CDDSURFACE* record);
  CDDSURFACE* FindSurfaceObject(const CMemorySurface* surface) const;
  int FindSurfaceObjectIndex(const CMemorySurface* surface) const;
  // Windows bitmaps have no loader here.
  CDDSURFACE* LoadBitmapSurface(CDDSURFACE* record, const char* file, uint32_t caps);

  // `destination` null: the back surface; null rectangles: whole surfaces
  // (left, top, right, bottom, right and bottom excluded). The source is
  // stretched over the destination rectangle, clipped to the destination,
  // skipping its colour-key pixels when it has a key.
  int Blit(CMemorySurface* source, CMemorySurface* destination, const int* sourceRect, const int* destinationRect,
           bool effects);
  int BlitScaled(int x, int y, CMemorySurface* surface, int scaleXPercent, int scaleYPercent, bool effects);
  int DrawSurface(CMemorySurface* surface, bool draw, int x, int y) {
    return draw ? BlitScaled(x, y, surface, 100, 100, false) : 1;
  }
  int ClearSurface(CMemorySurface* surface);
  int GetSurfaceSize(const CMemorySurface* surface, int* width, int* height, int* pitch);
  int SetColorKeyRGB(CDDSURFACE* record, int red, int green, int blue, int alpha);
  int GetPixelFormatInfo(const CMemorySurface* surface, DDPixelFormatInfo* info);
  static void SplitColor(uint32_t pixel, const DDPixelFormatInfo* info, int* red, int* green, int* blue, int* alpha);
  uint32_t ColorToPixel(const CMemorySurface* surface, int red, int green, int blue, int alpha);
  static int FindPaletteIndex(int count, const uint8_t (*entries)[4], int red, int green, int blue);
  int Lock(CMemorySurface* surface);
  int Unlock(CMemorySurface* surface);
  int RestoreSurface(CMemorySurface* surface);
  int RestoreAllSurfaces();
  int GetAvailableMemory(uint32_t caps, uint32_t* total, uint32_t* free);

  // Services with nothing to stand on here: each fails with its code.
  int CreatePalette() { return Fail(kErrorCreatePalette, 0); }
  int SetPalette() { return Fail(kErrorSetPalette, 0); }
  int GetPalette() { return Fail(kErrorGetPalette, 0); }
  int SetPaletteEntries() { return Fail(kErrorSetPaletteEntries, 0); }
  int GetPaletteEntries() { return Fail(kErrorGetPaletteEntries, 0); }
  int GetDC() { return Fail(kErrorGetDC, 0); }
  int ReleaseDC() { return Fail(kErrorReleaseDC, 0); }
  int SetFont() { return Fail(kErrorCreateFont, 0); }
  int LoadTexture() { return Fail(kErrorLoadTexture, 0); }

  void SetLastError(int code, int detail) {
    m_error = code;
    m_errorDetail = detail;
  }
  int GetLastErrorCode() const { return m_error; }
  int GetLastErrorDetail() const { return m_errorDetail; }
  // "Direct Draw Manager Error %4d\t" and the code's message, in one buffer
  // of the library that the next call overwrites.
  static const char* FormatError(int code, int detail);
  const char* GetLastErrorText() const { return FormatError(m_error, m_errorDetail); }
  void SetDebugOutput(bool on) { m_trace = on; }
  void PrintBanner() const;

 private:
  int Fail(int code, int detail) {
    SetLastError(code, detail);
    return 0;
  }
  void Trace(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void EnumerateDevices();
  bool FindLargestMode(int bitsPerPixel, int desktopWidth, int desktopHeight, int& width, int& height) const;
  int CreatePrimarySurfaces();

  std::string m_banner;
  int m_frames = 0, m_framesPerSecond = 0;
  uint32_t m_lastCount = 0;
  bool m_open = false, m_trace = false;
  int m_error = 0, m_errorDetail = 0;
  uint32_t m_openFlags = 0;
  int m_width = 0, m_height = 0, m_bitsPerPixel = 0, m_refreshRate = 0;
  bool m_fullScreen = false, m_switching = false;
  plat::IDisplay* m_window = nullptr;
  int m_device = -1;
  std::vector<DDDeviceRecord> m_devices;
  std::unique_ptr<CMemorySurface> m_back;
  std::vector<std::unique_ptr<CMemorySurface>> m_surfaces;
  std::vector<std::unique_ptr<CDDSURFACE>> m_records;  // a null entry is a free slot
};
