/*
 * Opens a display device for a window, sets its mode, keeps a back surface to match and shows it,
 * leaving each failure as a code and a detail. Open lists the devices, and OpenDevice takes one of
 * those listed records; SetDisplayMode refuses to work before that. SetDisplayMode drops the back
 * surface, opens the window at the new size, builds the surface again and then restores the
 * others; switching between window and full screen goes through it too. Present hands the back
 * surface's pixels to the window and counts frames. Close undoes OpenDevice, and Shutdown empties
 * the device list as well.
 */
#include "video/DirectDrawManager.h"

#include <cstdarg>
#include <iterator>
#include <optional>

#include "display/DirectDraw.h"
#include "files/LibraryError.h"
#include "platform/display/Display.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Time.h"

namespace {

// Each code of DirectDrawManager::Error has one row, in rising order from -2820 to -2010, and a
// new code needs a row of its own. Rows without %x, such as -2060, don't show the error's detail.
const LibraryErrorMessage kMessages[] = {
    {-2820, "%sCan't create font. (%x)"},
    {-2810, "%sCan't get monitor informations. (%x)"},
    {-2800, "%sCan't load texture. (%x)"},
    {-2790, "%sCan't get surface description. (%x)"},
    {-2780, "%sCan't enumerate 3D devices. (%x)"},
    {-2770, "%sCan't unlock surface. (%x)"},
    {-2760, "%sCan't lock surface. (%x)"},
    {-2750, "%sCan't release DC. (%x)"},
    {-2740, "%sCan't get DC. (%x)"},
    {-2730, "%sCan't lock resource. (%x)"},
    {-2720, "%sCan't get palette entries. (%x)"},
    {-2710, "%sCan't set palette entries. (%x)"},
    {-2700, "%sCan't get palette. (%x)"},
    {-2690, "%sCan't set palette. (%x)"},
    {-2680, "%sCan't create palette. (%x)"},
    {-2670, "%sCan't get available memory. (%x)"},
    {-2660, "%sGiven device id is invalid."},
    {-2640, "%sCan't enumerate surfaces. (%x)"},
    {-2630, "%sCan't get color key. (%x)"},
    {-2620, "%sCan't set color key. (%x)"},
    {-2610, "%sCan't set clip list. (%x)"},
    {-2600, "%sCan't set clipper. (%x)"},
    {-2590, "%sCan't assign window to clipper. (%x)"},
    {-2580, "%sCan't create clipper. (%x)"},
    {-2570, "%sCan't blit. (%x)"},
    {-2560, "%sCan't blitfast. (%x)"},
    {-2550, "%sCan't flip. (%x)"},
    {-2530, "%sCan't get interface. (%x)"},
    {-2520, "%sCan't get attached surface. (%x)"},
    {-2510, "%sCan't create surface. (%x)"},
    {-2500, "%sCan't set display mode. (%x)"},
    {-2440, "%sBad DirectDrawVersion detail (%x)."},
    {-2430, "%sNo DirectDraw Installed (%x)."},
    {-2420, "%sWindow error (%x)."},
    {-2410, "%sUnsupported DirectDraw Version (%x)."},
    {-2360, "%sBad parameter. (%x)"},
    {-2350, "%sDirectDraw has not been initialized."},
    {-2270, "%sCan't get device caps. (%x)"},
    {-2130, "%sFatal Error.(%x)"},
    {-2120, "%scannot allocate memory(%x)."},
    {-2080, "%sCan't enumerate devices. (%x)"},
    {-2060, "%sDirectDraw Manager is not open."},
    {-2040, "%sCan't set cooperative level. (%x)"},
    {-2030, "%sCan't create directdraw object."},
    {-2020, "%sCan't close not opened DirectDrawManager."},
    {-2010, "%sCan't Open DirectDrawManager twice."},
};

// The library's one text buffer.
char g_errorText[512];

// An empty result means the display can't take the format, and Present then fails with
// kErrorBlitFast.
std::optional<plat::FrameLayout> LayoutOf(const CPixelFormat& format) {
  switch (format.GetId()) {
    case PIXEL_R5G6B5: return plat::FrameLayout::R5G6B5;
    case PIXEL_R8G8B8: return plat::FrameLayout::B8G8R8;
    case PIXEL_X8R8G8B8: return plat::FrameLayout::X8R8G8B8;
    default: return std::nullopt;
  }
}

}  // namespace

// Shutting down here takes the hook off the window before the manager it refers to is gone.
DirectDrawManager::~DirectDrawManager() { Shutdown(); }

// This resets plain values only and frees nothing: surfaces, records, palettes, textures and the
// device list stay. Close an open manager first, because once m_open is cleared Shutdown no longer
// calls Close.
void DirectDrawManager::Reset() {
  m_banner.clear();
  m_frames = m_framesPerSecond = 0;
  m_lastCount = 0;
  m_effectFlags = 0;
  m_effects = DDBltFx{};
  m_active = m_open = m_trace = false;
  m_error = m_errorDetail = 0;
  m_openFlags = 0;
  m_subclassing = true;
  m_restore = &DefaultRestoreCallback;
  m_surfacesCreated = nullptr;
  m_depthChanged = false;
  m_width = m_height = m_bitsPerPixel = m_refreshRate = 0;
  m_fullScreen = m_switching = false;
  m_vsync = true;
  m_clipList = {};
  m_window = nullptr;
  m_device = -1;
}

const char* DirectDrawManager::FormatError(int code, int detail) {
  FormatLibraryError(g_errorText, sizeof g_errorText, "Direct Draw Manager", code,
                     FindLibraryErrorMessage(kMessages, std::size(kMessages), code), detail);
  return g_errorText;
}

void DirectDrawManager::Trace(const char* format, ...) const {
  if (!m_trace) return;
  va_list arguments;
  va_start(arguments, format);
  OutputLibraryTrace(format, arguments);
  va_end(arguments);
}

void DirectDrawManager::PrintBanner() const { Trace("%s", m_banner.c_str()); }

int DirectDrawManager::Open(int version, bool checkVersion) {
  if (version != kVersion) {
    plat::ShowMessageBox(LibraryVersionWarning("VESKDD.H", kVersion, version), "WARNING...", plat::MessageButtons::Ok);
  }
  m_banner = kBanner;
  // ReadDirectDrawVersion fails on each call here, so `checkVersion` ends Open with -2430 before
  // any device is listed.
  if (checkVersion && !ReadDirectDrawVersion()) return 0;
  EnumerateDevices();
  return 1;
}

// One device: the engine's display, with the modes it offers.
void DirectDrawManager::EnumerateDevices() {
  // GetDevice hands out addresses inside this vector, so pointers from an earlier listing are dead
  // from here on.
  m_devices.clear();
  DDDeviceRecord device;
  device.description = "Primary Display Driver";
  device.driverName = "display";
  Trace("Found device %s, driver %s, lpguid %x", device.description.c_str(), device.driverName.c_str(), 0u);
  for (const plat::DisplayMode& mode : DisplayBackend().Modes()) {
    DDModeRecord record;
    record.width = mode.width;
    record.height = mode.height;
    record.bitsPerPixel = mode.bitsPerPixel;
    device.modes.push_back(record);
  }
  m_devices.push_back(std::move(device));
}

// A second call does no harm: m_open is false by then and the list is already empty.
void DirectDrawManager::Shutdown() {
  if (m_open) Close();
  FreeDeviceTables();
}

const DDDeviceRecord* DirectDrawManager::GetDevice(int index) const {
  return index >= 0 && index < GetDeviceCount() ? &m_devices[size_t(index)] : nullptr;
}

// Records are matched by address and not by content. A copy of a listed record gives -1, which
// OpenDevice reports as kErrorDeviceId.
int DirectDrawManager::GetDeviceIndex(const DDDeviceRecord* device) const {
  for (int i = 0; i < GetDeviceCount(); ++i) {
    if (&m_devices[size_t(i)] == device) return i;
  }
  return -1;
}

// Before the first OpenDevice m_device is -1, so a null device finds no record and the count is 0.
int DirectDrawManager::GetModeCount(const DDDeviceRecord* device) const {
  if (device == nullptr) device = GetDevice(m_device);
  return device != nullptr && device->size == 48 ? int(device->modes.size()) : 0;
}

const DDModeRecord* DirectDrawManager::GetMode(const DDDeviceRecord* device, int index) const {
  if (device == nullptr) device = GetDevice(m_device);
  if (device == nullptr || device->size != 48 || index < 0 || index >= int(device->modes.size())) return nullptr;
  return &device->modes[size_t(index)];
}

int DirectDrawManager::OpenDevice(plat::IDisplay* window, const DDDeviceRecord* device, int mode, uint32_t flags) {
  if (m_open) return Fail(kErrorOpenTwice, 0);
  if (window == nullptr) return Fail(kErrorBadParameter, 1);
  if (device == nullptr || device->size != 48) return Fail(kErrorBadParameter, 2);
  if (mode != kFullScreen && mode != kWindowed) return Fail(kErrorBadParameter, 3);
  Trace("Selected device = %s", device->description.c_str());
  const int index = GetDeviceIndex(device);
  if (index < 0) return Fail(kErrorDeviceId, 0);
  if (m_subclassing) SubclassWindow(window);
  m_device = index;
  m_openFlags = flags;
  m_window = window;
  // This has to be set before the mode is, because SetDisplayMode fails with kErrorNotOpen on a
  // closed manager. The failure branch below takes it back.
  m_open = true;
  if (!SetCooperativeLevel(window, mode) || !SetDisplayMode(640, 480, 16, 0)) {
    // A device that did not open leaves the manager closed.
    ReleasePrimarySurfaces();
    UnsubclassWindow();
    m_window = nullptr;
    m_open = false;
    return 0;
  }
  // SetDisplayMode has already presented the cleared back surface once, so the count starts afresh
  // here.
  m_frames = 0;
  m_lastCount = plat::TimeMilliseconds();
  m_active = true;  // the display's window is the program's own, in front
  return 1;
}

// The order follows who points at whom: records refer to surfaces, and surfaces' states to
// palettes, so the one that points goes first. Pointers to surfaces, records, textures and
// palettes are dead afterwards. The device list stays, so OpenDevice can follow without another
// Open.
void DirectDrawManager::Close() {
  m_font.Release();
  m_records.clear();
  ReleasePrimarySurfaces();
  m_surfaces.Clear();
  m_textures.clear();
  m_palettes.clear();
  UnsubclassWindow();
  m_window = nullptr;
  m_open = m_active = false;
  m_width = m_height = m_bitsPerPixel = m_refreshRate = 0;
}

// This only notes the kind and restores the surfaces; the window itself changes in the
// SetDisplayMode call that follows. `window` is merely checked for null.
int DirectDrawManager::SetCooperativeLevel(plat::IDisplay* window, int kind) {
  if (window == nullptr || (kind != kFullScreen && kind != kWindowed)) return Fail(kErrorCooperativeLevel, 0);
  m_fullScreen = kind == kFullScreen;
  return RestoreAllSurfaces();
}

int DirectDrawManager::SetFullScreen() {
  if (!m_open) return Fail(kErrorNotOpen, 0);
  // Already being in full screen returns 0 without setting an error, so the last error code may
  // belong to an earlier call.
  if (m_fullScreen) return 0;
  // The same size, depth and rate are passed again, and SetDisplayMode would return early on them;
  // this flag makes it go through with the change.
  m_switching = true;
  const int result = SetCooperativeLevel(m_window, kFullScreen) &&
                     SetDisplayMode(m_width, m_height, m_bitsPerPixel, m_refreshRate);
  m_switching = false;
  return result;
}

int DirectDrawManager::SetWindowed() {
  if (!m_open) return Fail(kErrorNotOpen, 0);
  if (!m_fullScreen) return 0;
  m_switching = true;
  const int result = SetCooperativeLevel(m_window, kWindowed) &&
                     SetDisplayMode(m_width, m_height, m_bitsPerPixel, m_refreshRate);
  m_switching = false;
  return result;
}

// Only modes of the given depth that are smaller than the desktop in both directions count, and a
// later one replaces the choice only if it is at least as large in both. With a 1024 x 768 desktop
// and modes 640 x 480, 800 x 600 and 1024 x 768, the result is 800 x 600. Width and height stay
// untouched when nothing is found.
bool DirectDrawManager::FindLargestMode(int bitsPerPixel, int desktopWidth, int desktopHeight, int& width,
                                        int& height) const {
  bool found = false;
  for (int i = 0; i < GetModeCount(nullptr); ++i) {
    const DDModeRecord* mode = GetMode(nullptr, i);
    if (mode->bitsPerPixel != bitsPerPixel || mode->width >= desktopWidth || mode->height >= desktopHeight) continue;
    if (!found || (mode->width >= width && mode->height >= height)) {
      width = mode->width;
      height = mode->height;
      found = true;
    }
  }
  return found;
}

int DirectDrawManager::SetDisplayMode(int width, int height, int bitsPerPixel, int refreshRate) {
  if (!m_open || m_window == nullptr) return Fail(kErrorNotOpen, 0);
  // The test for m_back matters after a failed change: the old size may still be stored, but the
  // surface is gone, so asking for that size again must do the full work.
  if (!m_switching && m_back && width == m_width && height == m_height && bitsPerPixel == m_bitsPerPixel &&
      refreshRate == m_refreshRate) {
    return 1;
  }
  ReleasePrimarySurfaces();
  if (!m_fullScreen) {
    // A window shows in the desktop's depth, and fits inside the desktop.
    const plat::DisplayMode desktop = m_window->DesktopMode();
    // From here on the desktop's depth stands in for the one asked for, and it is what
    // m_bitsPerPixel stores. Asking for 16 bits on a 32-bit desktop leaves 32.
    if (desktop.bitsPerPixel > 0) bitsPerPixel = desktop.bitsPerPixel;
    // One side that is too large is enough: 1280 x 720 on a 1024 x 768 desktop starts the search
    // for a smaller mode. A desktop width of 0 skips the check.
    if (desktop.width > 0 && (desktop.width < width || desktop.height < height) &&
        !FindLargestMode(bitsPerPixel, desktop.width, desktop.height, width, height)) {
      return Fail(kErrorSetDisplayMode, 1);
    }
  }
  const bool shown = m_fullScreen ? width > 0 && height > 0 && m_window->Open({width, height, true, std::string()})
                                  : FitWindowClient(m_window, width, height);
  if (!shown) return Fail(kErrorSetDisplayMode, 0);
  // The comparison needs the old depth, so it comes before m_bitsPerPixel is overwritten.
  m_depthChanged = bitsPerPixel != m_bitsPerPixel;
  m_width = width;
  m_height = height;
  m_bitsPerPixel = bitsPerPixel;
  m_refreshRate = refreshRate;
  return CreatePrimarySurfaces() && RestoreAllSurfaces();
}

int DirectDrawManager::SetDisplayModeFromRecord(const DDModeRecord* mode) {
  if (mode == nullptr || mode->size != 20) return Fail(kErrorBadParameter, 1);
  return SetDisplayMode(mode->width, mode->height, mode->bitsPerPixel, mode->refreshRate);
}

int DirectDrawManager::FitWindowClient(plat::IDisplay* window, int width, int height) {
  return window != nullptr && width > 0 && height > 0 && window->Open({width, height, false, std::string()});
}

// Only the back surface changes size; the window isn't reopened and the depth stays.
int DirectDrawManager::ResizeBackSurface(int width, int height) {
  if (!m_open) return Fail(kErrorNotOpen, 0);
  ReleasePrimarySurfaces();
  m_width = width;
  m_height = height;
  return CreatePrimarySurfaces() && RestoreAllSurfaces();
}

int DirectDrawManager::CreatePrimarySurfaces() {
  CMemorySurface* back = CreateOffscreenSurface(m_width, m_height, kCapsSystemMemory);
  if (back == nullptr) return 0;
  // m_back has to be set first, since CreateClippers, ClearSurface and Present below all work on
  // it.
  m_back = back;
  if (!CreateClippers()) return 0;
  ClearSurface(m_back);
  // The result is ignored: a first picture that can't be shown doesn't undo the surfaces.
  Present();
  // The callback runs before SetDisplayMode and ResizeBackSurface call RestoreAllSurfaces, so it
  // can't count on the other surfaces being restored yet.
  if (m_surfacesCreated != nullptr) m_surfacesCreated(this);
  return 1;
}

// This also runs when there is no back surface, as in the first SetDisplayMode, so Remove has to
// accept null.
void DirectDrawManager::ReleasePrimarySurfaces() {
  m_surfaces.Remove(m_back);
  m_back = nullptr;
  m_clipList = {};
}

int DirectDrawManager::CreateClippers() {
  if (m_back == nullptr) return Fail(kErrorNotOpen, 0);
  m_clipList = {0, 0, int(m_back->width), int(m_back->height)};
  return 1;
}

int DirectDrawManager::Present() {
  if (m_window == nullptr || m_back == nullptr || m_devices.empty()) return Fail(kErrorBadParameter, 0);
  if (!m_fullScreen && m_vsync) WaitForVerticalBlank();
  const std::optional<plat::FrameLayout> layout = LayoutOf(m_back->format);
  // The fallback layout only fills the field; without a real layout the test below fails before
  // the window sees the frame.
  const plat::Frame frame{m_back->pixels, int(m_back->width), int(m_back->height), int(m_back->RowBytes()),
                          layout.value_or(plat::FrameLayout::X8R8G8B8)};
  if (!layout || m_window->Present(frame) != plat::PresentResult::Shown) return Fail(kErrorBlitFast, 0);
  ++m_frames;
  const uint32_t now = plat::TimeMilliseconds();
  // The rate is the number of frames shown since the last count, not scaled to one second: 61
  // frames over 1016 ms give 61. The unsigned difference survives the clock's wrap: from
  // 0xFFFFFF00 to 0x00000300 it is 1024.
  if (now - m_lastCount > 1000) {
    m_framesPerSecond = m_frames;
    m_frames = 0;
    m_lastCount = now;
  }
  return 1;
}

int DirectDrawManager::WaitForVerticalBlank() {
  if (!m_open || m_window == nullptr) return Fail(kErrorNotOpen, 0);
  m_window->WaitForRefresh();
  return 1;
}
