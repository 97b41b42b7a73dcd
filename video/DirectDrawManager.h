#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/DirectDrawSurface.h"
#include "display/Surface.h"
#include "platform/display/Display.h"
#include "video/DDFont.h"
#include "video/DDSurfaceSet.h"
#include "video/DirectDrawRecords.h"

class CBitmapFile;

// The movie library's own display library: one device per display, opened
// for a window in full screen (mode 1) or in a window (mode 2), with a back
// surface that Present shows, off-screen surfaces, registered surface
// records, blits and colour helpers, palettes, text, bitmap files and
// textures. Every failure leaves a numbered error whose text the library
// formats. Here the device is the engine's display layer: surfaces live in
// system memory (no video or AGP memory) and are never lost, but a change of
// depth rebuilds them; text is drawn by the text layer, bitmaps are .bmp
// files read from disk, and the window is subclassed by a hook on its
// events. One thread uses a manager.

class DirectDrawManager {
 public:
  static constexpr int kVersion = 102026;
  static constexpr const char* kBanner = "Vesk DirectDraw Library Version 1.02.2 DX6";
  enum Mode { kFullScreen = 1, kWindowed = 2 };
  // Surface capability bits.
  static constexpr uint32_t kCapsOffscreenPlain = 0x40;
  static constexpr uint32_t kCapsSystemMemory = 0x800;
  static constexpr uint32_t kCapsTexture = 0x1000;
  static constexpr uint32_t kCapsVideoMemory = 0x4000;
  // Colour-key kinds: only the source key of blits exists here.
  static constexpr uint32_t kColorKeySourceBlit = 0x8;
  // Palette sizes: 2, 4, 16 and 256 entries.
  static constexpr uint32_t kPalette1Bit = 0x100, kPalette2Bit = 0x200, kPalette4Bit = 0x1, kPalette8Bit = 0x4;
  // The restore callback's flags.
  static constexpr int kRestoreReload = 1, kRestoreRecreate = 2, kRestoreColorKey = 4, kRestoreColorKeyIfAny = 8;

  // Told which surface a display change spoiled and what it needs (the
  // kRestore flags); a manager without one of its own uses
  // DefaultRestoreCallback, which only traces.
  using RestoreCallback = int (*)(DirectDrawManager* manager, CMemorySurface* surface, int flags);
  // Called once the primary and back surfaces exist again.
  using SurfacesCreatedCallback = void (*)(DirectDrawManager* manager);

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
  // is read first.
  int Open(int version, bool checkVersion);
  // The version of the system's DirectDraw library comes from that library's
  // version resource, and there is no such library here: -2430, 0.
  int ReadDirectDrawVersion() { return Fail(kErrorNotInstalled, 0); }
  void Shutdown();
  void FreeDeviceTables() { m_devices.clear(); }
  // Opens the device for the window (the display): mode 1 full screen, 2 in
  // a window; then 640 x 480 x 16. The window is subclassed unless
  // SetWindowSubclassing(false) came first.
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
  int SetDisplayModeFromRecord(const DDModeRecord* mode);
  int SetResolution(int width, int height) { return SetDisplayMode(width, height, m_bitsPerPixel, m_refreshRate); }
  int ResizeBackSurface(int width, int height);
  // Gives the window a client area of width x height (the display has no
  // frame, position or work area to fit).
  int FitWindowClient(plat::IDisplay* window, int width, int height);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetBitDepth() const { return m_bitsPerPixel; }
  int GetRefreshRate() const { return m_refreshRate; }
  int GetFramesPerSecond() const { return m_framesPerSecond; }
  bool IsOpen() const { return m_open; }
  bool IsFullScreen() const { return m_fullScreen; }
  bool IsSwitching() const { return m_switching; }
  bool IsAppActive() const { return m_active; }
  int GetCurrentDeviceIndex() const { return m_device; }
  plat::IDisplay* GetWindow() const { return m_window; }
  CMemorySurface* GetBackSurface() const { return m_back; }
  const std::string& GetBanner() const { return m_banner; }
  bool GetVerticalSync() const { return m_vsync; }
  void SetVerticalSync(bool on) { m_vsync = on; }
  void SetWindowSubclassing(bool on) { m_subclassing = on; }
  // The back surface's clip list: left, top, right, bottom (right and bottom
  // excluded); blits onto the back surface stay inside it.
  const std::array<int, 4>& GetClipList() const { return m_clipList; }

  // Shows the back surface; in a window with the vertical-sync flag set,
  // after the display's next refresh.
  int Present();
  int WaitForVerticalBlank();

  // Surfaces live until ReleaseSurface or Close.
  CMemorySurface* CreateSurface(const DDSurfaceDescription* description);
  CMemorySurface* CreateOffscreenSurface(int width, int height, uint32_t caps);
  void ReleaseSurface(CMemorySurface* surface);
  int CreateClippers();
  CDDSURFACE* CreateSurfaceObject(int width, int height, uint32_t caps);
  int DeleteSurfaceObject(CDDSURFACE* record);
  CDDSURFACE* FindSurfaceObject(const CMemorySurface* surface) const;
  int FindSurfaceObjectIndex(const CMemorySurface* surface) const;
  int HasCaps(const CMemorySurface* surface, uint32_t caps);

  // Bitmaps are .bmp files (8 bits with a colour table, or 24 bits).
  CDDSURFACE* LoadBitmapSurface(CDDSURFACE* record, const char* file, uint32_t caps);
  CDDSURFACE* CreateSurfaceFromBitmap(CDDSURFACE* record, const char* name, CDDSURFACE::RestoreCallback restore,
                                      CBitmapFile* bitmap, uint32_t caps);
  // The bitmap's part from (x, y), width x height (all of it when either is
  // 0), stretched over the whole surface.
  int CopyBitmapToSurface(CMemorySurface* surface, CBitmapFile* bitmap, int x, int y, int width, int height);
  // 256 entries: the bitmap file's colours, then a grey ramp.
  CDirectDrawPalette* CreatePaletteFromBitmap(const char* name, uint32_t caps);
  int StretchSurface(CMemorySurface* source, CMemorySurface* destination);

  // `destination` null: the back surface; null rectangles: whole surfaces
  // (left, top, right, bottom, right and bottom excluded). The source is
  // stretched over the destination rectangle, clipped to the destination,
  // skipping its colour-key pixels when it has a key; with `effects`, the
  // effects of SetBlitEffects apply.
  int Blit(CMemorySurface* source, CMemorySurface* destination, const int* sourceRect, const int* destinationRect,
           bool effects);
  int BlitScaled(int x, int y, CMemorySurface* surface, int scaleXPercent, int scaleYPercent, bool effects);
  int DrawSurface(CMemorySurface* surface, bool draw, int x, int y) {
    return draw ? BlitScaled(x, y, surface, 100, 100, false) : 1;
  }
  void SetBlitEffects(uint32_t flags, const DDBltFx* effects);
  int ClearSurface(CMemorySurface* surface);
  int GetSurfaceSize(const CMemorySurface* surface, int* width, int* height, int* pitch);
  int GetSurfaceDescription(const CMemorySurface* surface, DDSurfaceDescription* description);

  int GetColorKey(const CMemorySurface* surface, DDColorKey* key);
  // A null key removes the surface's key.
  int SetColorKey(CMemorySurface* surface, uint32_t flags, const DDColorKey* key);
  // A registered surface's record remembers the colour, to set it again
  // when the surface is rebuilt.
  int SetColorKeyRGB(CMemorySurface* surface, uint32_t flags, int red, int green, int blue, int alpha);
  int GetPixelFormatInfo(const CMemorySurface* surface, DDPixelFormatInfo* info);
  static void SplitColor(uint32_t pixel, const DDPixelFormatInfo* info, int* red, int* green, int* blue, int* alpha);
  // An 8-bit surface takes the index of its palette's entry (0 without a
  // palette: the display has no system palette).
  uint32_t ColorToPixel(const CMemorySurface* surface, int red, int green, int blue, int alpha);
  static int FindPaletteIndex(int count, const DDPaletteEntry* entries, int red, int green, int blue);

  // Palettes live until Close.
  CDirectDrawPalette* CreatePalette(uint32_t flags, const DDPaletteEntry* entries);
  // Only an 8-bit surface takes a palette.
  int SetPalette(CMemorySurface* surface, CDirectDrawPalette* palette);
  CDirectDrawPalette* GetPalette(const CMemorySurface* surface);
  int SetPaletteEntries(CDirectDrawPalette* palette, int start, int count, const DDPaletteEntry* entries);
  int GetPaletteEntries(const CDirectDrawPalette* palette, int start, int count, DDPaletteEntry* entries);

  // A surface's text device, one at a time, until ReleaseDC.
  plat::CTextContext* GetDC(CMemorySurface* surface);
  int ReleaseDC(CMemorySurface* surface, plat::CTextContext* dc);
  int Lock(CMemorySurface* surface);
  int Unlock(CMemorySurface* surface);

  // Colours of text are 0x00BBGGRR.
  int SetFont(const DDFontRecord* font);
  // Measured in `font` (null: the current one) on the back surface's device.
  int GetTextExtent(const char* text, int* width, int* height, const DDFontRecord* font);
  // The text at (0, 0) over its background, kept inside width x height.
  int TextOutSurface(CMemorySurface* surface, const char* text, int width, int height, uint32_t background,
                     uint32_t textColor);
  CMemorySurface* CreateTextSurface(const DDFontRecord* font, const char* text, uint32_t background, uint32_t textColor,
                                    bool colorKey, uint32_t caps);
  int DrawText(const DDFontRecord* font, int x, int y, const char* text, uint32_t background, uint32_t textColor,
               bool colorKey, int scaleXPercent, int scaleYPercent, uint32_t caps);

  // Textures for the 3D device, copied from a surface; they live until Close.
  CDirectDrawSurface* CreateTextureFromSurface(CMemorySurface* surface, uint32_t flags);
  CDirectDrawSurface* LoadTexture(const char* file, uint32_t flags);

  int RestoreSurface(CMemorySurface* surface);
  int RestoreAllSurfaces();
  int GetAvailableMemory(uint32_t caps, uint32_t* total, uint32_t* free);
  void SetRestoreCallback(RestoreCallback callback) {
    m_restore = callback != nullptr ? callback : &DefaultRestoreCallback;
  }
  void SetSurfacesCreatedCallback(SurfacesCreatedCallback callback) { m_surfacesCreated = callback; }
  static int DefaultRestoreCallback(DirectDrawManager* manager, CMemorySurface* surface, int flags);

  // The subclassed window's events reach HandleWindowMessage first, through
  // WindowProc; the hook that was there before still gets each of them.
  int SubclassWindow(plat::IDisplay* window);
  int UnsubclassWindow();
  static void WindowProc(void* manager, plat::DisplayEvent event);
  void HandleWindowMessage(plat::IDisplay* window, plat::DisplayEvent event);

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
  template <typename T>
  T* FailNull(int code, int detail) {
    SetLastError(code, detail);
    return nullptr;
  }
  void Trace(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  void EnumerateDevices();
  bool FindLargestMode(int bitsPerPixel, int desktopWidth, int desktopHeight, int& width, int& height) const;
  int CreatePrimarySurfaces();
  void ReleasePrimarySurfaces();
  // Copies with the blit's effects; the rectangles are checked already.
  void CopyStretched(CMemorySurface& source, CMemorySurface& destination, const int* from, const int* to,
                     const DDSurfaceState* keyed, uint32_t effects);
  // A surface of the display's format holding the bitmap file, or null.
  CMemorySurface* LoadBitmapPixels(const char* file, uint32_t caps);
  void RebuildSurfaceObject(CDDSURFACE& record, uint32_t caps);
  CDirectDrawPalette* KeepPalette(std::unique_ptr<CDirectDrawPalette> palette);

  std::string m_banner;
  int m_frames = 0, m_framesPerSecond = 0;
  uint32_t m_lastCount = 0;
  uint32_t m_effectFlags = 0;
  DDBltFx m_effects;
  bool m_active = false, m_open = false, m_trace = false;
  int m_error = 0, m_errorDetail = 0;
  uint32_t m_openFlags = 0;
  bool m_subclassing = true;
  RestoreCallback m_restore = &DefaultRestoreCallback;
  SurfacesCreatedCallback m_surfacesCreated = nullptr;
  bool m_depthChanged = false;
  int m_width = 0, m_height = 0, m_bitsPerPixel = 0, m_refreshRate = 0;
  bool m_fullScreen = false, m_vsync = true, m_switching = false;
  std::array<int, 4> m_clipList{};
  CDDFont m_font;
  plat::IDisplay* m_window = nullptr;
  int m_device = -1;
  std::vector<DDDeviceRecord> m_devices;
  CDDSurfaceSet m_surfaces;
  CMemorySurface* m_back = nullptr;                    // one of m_surfaces
  std::vector<std::unique_ptr<CDDSURFACE>> m_records;  // a null entry is a free slot
  std::vector<std::unique_ptr<CDirectDrawPalette>> m_palettes;
  std::vector<std::unique_ptr<CDirectDrawSurface>> m_textures;
  plat::IDisplay* m_subclassed = nullptr;
  plat::IDisplay::EventHook m_savedHook;
};
