#include "video/DirectDrawManager.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#include "display/DirectDraw.h"
#include "files/LibraryError.h"
#include "platform/display/Display.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Time.h"

namespace {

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

CPixelFormat FormatOfDepth(int bitsPerPixel) {
  return CPixelFormat(bitsPerPixel == 32 ? PIXEL_X8R8G8B8 : bitsPerPixel == 24 ? PIXEL_R8G8B8 : PIXEL_R5G6B5);
}

std::optional<plat::FrameLayout> LayoutOf(const CPixelFormat& format) {
  switch (format.GetId()) {
    case PIXEL_R5G6B5: return plat::FrameLayout::R5G6B5;
    case PIXEL_R8G8B8: return plat::FrameLayout::B8G8R8;
    case PIXEL_X8R8G8B8: return plat::FrameLayout::X8R8G8B8;
    default: return std::nullopt;
  }
}

void MaskShiftAndBits(uint32_t mask, int& shift, int& bits) {
  shift = mask != 0 ? std::countr_zero(mask) : 0;
  bits = std::popcount(mask);
}

}  // namespace

DirectDrawManager::~DirectDrawManager() { Shutdown(); }

void DirectDrawManager::Reset() {
  m_banner.clear();
  m_frames = m_framesPerSecond = 0;
  m_lastCount = 0;
  m_open = m_trace = false;
  m_error = m_errorDetail = 0;
  m_openFlags = 0;
  m_width = m_height = m_bitsPerPixel = m_refreshRate = 0;
  m_fullScreen = m_switching = false;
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
  // The installed DirectDraw's version comes from its library's version
  // resource: there is no such library here.
  if (checkVersion) return Fail(kErrorNotInstalled, 0);
  EnumerateDevices();
  return 1;
}

// One device: the engine's display, with the modes it offers.
void DirectDrawManager::EnumerateDevices() {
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

void DirectDrawManager::Shutdown() {
  if (m_open) Close();
  m_devices.clear();
}

const DDDeviceRecord* DirectDrawManager::GetDevice(int index) const {
  return index >= 0 && index < GetDeviceCount() ? &m_devices[size_t(index)] : nullptr;
}

int DirectDrawManager::GetDeviceIndex(const DDDeviceRecord* device) const {
  for (int i = 0; i < GetDeviceCount(); ++i) {
    if (&m_devices[size_t(i)] == device) return i;
  }
  return -1;
}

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
  m_device = index;
  m_openFlags = flags;
  m_window = window;
  m_open = true;
  if (!SetCooperativeLevel(window, mode) || !SetDisplayMode(640, 480, 16, 0)) {
    // A device that did not open leaves the manager closed.
    m_back.reset();
    m_window = nullptr;
    m_open = false;
    return 0;
  }
  m_frames = 0;
  m_lastCount = plat::TimeMilliseconds();
  return 1;
}

void DirectDrawManager::Close() {
  m_records.clear();
  m_surfaces.clear();
  m_back.reset();
  m_window = nullptr;
  m_open = false;
  m_width = m_height = m_bitsPerPixel = m_refreshRate = 0;
}

int DirectDrawManager::SetCooperativeLevel(plat::IDisplay* window, int kind) {
  if (window == nullptr || (kind != kFullScreen && kind != kWindowed)) return Fail(kErrorCooperativeLevel, 0);
  m_fullScreen = kind == kFullScreen;
  return RestoreAllSurfaces();
}

int DirectDrawManager::SetFullScreen() {
  if (!m_open) return Fail(kErrorNotOpen, 0);
  if (m_fullScreen) return 0;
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
  if (!m_switching && m_back && width == m_width && height == m_height && bitsPerPixel == m_bitsPerPixel &&
      refreshRate == m_refreshRate) {
    return 1;
  }
  m_back.reset();
  if (!m_fullScreen) {
    // A window shows in the desktop's depth, and fits inside the desktop.
    const plat::DisplayMode desktop = m_window->DesktopMode();
    if (desktop.bitsPerPixel > 0) bitsPerPixel = desktop.bitsPerPixel;
    if (desktop.width > 0 && (desktop.width < width || desktop.height < height) &&
        !FindLargestMode(bitsPerPixel, desktop.width, desktop.height, width, height)) {
      return Fail(kErrorSetDisplayMode, 1);
    }
  }
  if (width <= 0 || height <= 0 || !m_window->Open({width, height, m_fullScreen, std::string()})) {
    return Fail(kErrorSetDisplayMode, 0);
  }
  m_width = width;
  m_height = height;
  m_bitsPerPixel = bitsPerPixel;
  m_refreshRate = refreshRate;
  return CreatePrimarySurfaces();
}

int DirectDrawManager::ResizeBackSurface(int width, int height) {
  if (!m_open) return Fail(kErrorNotOpen, 0);
  m_width = width;
  m_height = height;
  return CreatePrimarySurfaces() && RestoreAllSurfaces();
}

int DirectDrawManager::CreatePrimarySurfaces() {
  auto back = std::make_unique<CMemorySurface>(uint32_t(std::max(m_width, 0)), uint32_t(std::max(m_height, 0)),
                                               FormatOfDepth(m_bitsPerPixel));
  if (back->IsEmpty()) return Fail(kErrorCreateSurface, 0);
  m_back = std::move(back);
  ClearSurface(m_back.get());
  Present();
  return 1;
}

int DirectDrawManager::Present() {
  if (m_window == nullptr || !m_back || m_devices.empty()) return Fail(kErrorBadParameter, 0);
  const std::optional<plat::FrameLayout> layout = LayoutOf(m_back->format);
  const plat::Frame frame{m_back->pixels, int(m_back->width), int(m_back->height), int(m_back->RowBytes()),
                          layout.value_or(plat::FrameLayout::X8R8G8B8)};
  if (!layout || m_window->Present(frame) != plat::PresentResult::Shown) return Fail(kErrorBlitFast, 0);
  ++m_frames;
  const uint32_t now = plat::TimeMilliseconds();
  if (now - m_lastCount > 1000) {
    m_framesPerSecond = m_frames;
    m_frames = 0;
    m_lastCount = now;
  }
  return 1;
}

// Video and AGP memory do not exist here: the surfaces go to system memory.
CMemorySurface* DirectDrawManager::CreateOffscreenSurface(int width, int height, uint32_t caps) {
  if (!m_open) return Fail(kErrorNotOpen, 0), nullptr;
  if (width <= 0 || height <= 0) return Fail(kErrorCreateSurface, 0), nullptr;
  if (caps != 0 && (caps & kCapsVideoMemory) != 0) return Fail(kErrorCreateSurface, 0), nullptr;
  if (caps == 0) Fail(kErrorCreateSurface, 0);  // neither in video nor in AGP memory
  auto surface = std::make_unique<CMemorySurface>(uint32_t(width), uint32_t(height), FormatOfDepth(m_bitsPerPixel));
  if (surface->IsEmpty()) return Fail(kErrorCreateSurface, 0), nullptr;
  Trace(caps != 0 ? "\tSurface %p created where user asked" : "\tSurface %p created in system memory",
        static_cast<void*>(surface.get()));
  m_surfaces.push_back(std::move(surface));
  return m_surfaces.back().get();
}

void DirectDrawManager::ReleaseSurface(CMemorySurface* surface) {
  std::erase_if(m_surfaces, [&](const auto& owned) { return owned.get() == surface; });
}

CDDSURFACE* DirectDrawManager::CreateSurfaceObject(int width, int height, uint32_t caps) {
  CMemorySurface* surface = CreateOffscreenSurface(width, height, caps);
  if (surface == nullptr) return nullptr;
  auto record = std::make_unique<CDDSURFACE>();
  record->surface = surface;
  record->caps = caps;
  auto slot = std::find(m_records.begin(), m_records.end(), nullptr);
  if (slot == m_records.end()) slot = m_records.insert(m_records.end(), nullptr);
  *slot = std::move(record);
  return slot->get();
}

// A record that is not registered (a deleted one among them) is never read.
int DirectDrawManager::DeleteSurfaceObject(CDDSURFACE* record) {
  if (record == nullptr) return Fail(kErrorBadParameter, 1);
  const auto slot = std::find_if(m_records.begin(), m_records.end(), [&](const auto& kept) { return kept.get() == record; });
  if (slot == m_records.end()) return 0;
  if (record->size != 40) return Fail(kErrorBadParameter, 1);
  ReleaseSurface(record->surface);
  slot->reset();
  return 1;
}

int DirectDrawManager::FindSurfaceObjectIndex(const CMemorySurface* surface) const {
  for (size_t i = 0; i < m_records.size(); ++i) {
    if (m_records[i] && m_records[i]->surface == surface) return int(i);
  }
  return -1;
}

CDDSURFACE* DirectDrawManager::FindSurfaceObject(const CMemorySurface* surface) const {
  const int index = FindSurfaceObjectIndex(surface);
  return index >= 0 ? m_records[size_t(index)].get() : nullptr;
}

CDDSURFACE* DirectDrawManager::LoadBitmapSurface(CDDSURFACE* record, const char* file, uint32_t) {
  if (file == nullptr) return Fail(kErrorBadParameter, 2), nullptr;
  if (record != nullptr && record->size != 40) return Fail(kErrorBadParameter, 1), nullptr;
  return Fail(kErrorCreateSurface, 0), nullptr;
}

int DirectDrawManager::Blit(CMemorySurface* source, CMemorySurface* destination, const int* sourceRect,
                            const int* destinationRect, bool) {
  if (destination == nullptr) destination = m_back.get();
  if (source == nullptr || destination == nullptr) return Fail(kErrorBadParameter, source == nullptr ? 1 : 2);
  if (source->format != destination->format || source->IsEmpty() || destination->IsEmpty()) {
    return Fail(kErrorBlitFast, 0);
  }
  const int whole[2][4] = {{0, 0, int(source->width), int(source->height)},
                           {0, 0, int(destination->width), int(destination->height)}};
  const int* from = sourceRect != nullptr ? sourceRect : whole[0];
  const int* to = destinationRect != nullptr ? destinationRect : whole[1];
  const int fromWidth = from[2] - from[0], fromHeight = from[3] - from[1];
  const int toWidth = to[2] - to[0], toHeight = to[3] - to[1];
  if (fromWidth <= 0 || fromHeight <= 0 || toWidth <= 0 || toHeight <= 0 || from[0] < 0 || from[1] < 0 ||
      from[2] > int(source->width) || from[3] > int(source->height)) {
    return Fail(kErrorBlitFast, 0);
  }
  const CDDSURFACE* record = FindSurfaceObject(source);
  const bool keyed = record != nullptr && record->colourKeySet;
  const uint32_t key = keyed ? ColorToPixel(source, record->keyRed, record->keyGreen, record->keyBlue, record->keyAlpha) : 0;
  const int bytes = source->BytesPerPixel();
  // Each destination pixel takes the source pixel it falls on; the columns
  // are worked out once per blit.
  const int left = std::max(0, to[0]), right = std::min(int(destination->width), to[2]);
  const int top = std::max(0, to[1]), bottom = std::min(int(destination->height), to[3]);
  std::vector<int> columns;
  for (int x = left; x < right; ++x) columns.push_back(from[0] + int(int64_t(x - to[0]) * fromWidth / toWidth));
  for (int y = top; y < bottom; ++y) {
    const uint8_t* sourceRow = source->Row(from[1] + int(int64_t(y - to[1]) * fromHeight / toHeight));
    uint8_t* out = destination->Row(y) + ptrdiff_t(left) * bytes;
    for (const int column : columns) {
      const uint8_t* pixel = sourceRow + ptrdiff_t(column) * bytes;
      uint32_t value = 0;
      std::memcpy(&value, pixel, size_t(bytes));
      if (!keyed || value != key) std::memcpy(out, pixel, size_t(bytes));
      out += bytes;
    }
  }
  return 1;
}

int DirectDrawManager::BlitScaled(int x, int y, CMemorySurface* surface, int scaleXPercent, int scaleYPercent,
                                  bool effects) {
  if (surface == nullptr) return Fail(kErrorBadParameter, 3);
  const int rect[4] = {x, y, x + int(surface->width) * scaleXPercent / 100, y + int(surface->height) * scaleYPercent / 100};
  return Blit(surface, nullptr, nullptr, rect, effects);
}

int DirectDrawManager::ClearSurface(CMemorySurface* surface) {
  if (surface == nullptr) return Fail(kErrorBadParameter, 1);
  if (!surface->IsEmpty()) {
    for (uint32_t y = 0; y < surface->height; ++y) std::memset(surface->Row(int(y)), 0, size_t(surface->RowBytes()));
  }
  return 1;
}

int DirectDrawManager::GetSurfaceSize(const CMemorySurface* surface, int* width, int* height, int* pitch) {
  if (surface == nullptr || width == nullptr || height == nullptr) return Fail(kErrorSurfaceDescription, 0);
  *width = int(surface->width);
  *height = int(surface->height);
  if (pitch != nullptr) *pitch = int(surface->RowBytes());
  return 1;
}

int DirectDrawManager::SetColorKeyRGB(CDDSURFACE* record, int red, int green, int blue, int alpha) {
  if (record == nullptr || record->size != 40 || record->surface == nullptr) return Fail(kErrorBadParameter, 1);
  record->colourKeySet = true;
  record->keyRed = red;
  record->keyGreen = green;
  record->keyBlue = blue;
  record->keyAlpha = alpha;
  return 1;
}

int DirectDrawManager::GetPixelFormatInfo(const CMemorySurface* surface, DDPixelFormatInfo* info) {
  if (surface == nullptr) return Fail(kErrorBadParameter, 1);
  if (info == nullptr || info->size != 56) return Fail(kErrorBadParameter, 2);
  const CPixelFormat& format = surface->format;
  info->bitsPerPixel = format.bitsPerPixel;
  info->redMask = format.redMask;
  info->greenMask = format.greenMask;
  info->blueMask = format.blueMask;
  info->alphaMask = format.alphaMask;
  MaskShiftAndBits(format.redMask, info->redShift, info->redBits);
  MaskShiftAndBits(format.greenMask, info->greenShift, info->greenBits);
  MaskShiftAndBits(format.blueMask, info->blueShift, info->blueBits);
  MaskShiftAndBits(format.alphaMask, info->alphaShift, info->alphaBits);
  return 1;
}

void DirectDrawManager::SplitColor(uint32_t pixel, const DDPixelFormatInfo* info, int* red, int* green, int* blue,
                                   int* alpha) {
  const auto channel = [&](uint32_t mask, int shift, int bits) { return int(((pixel & mask) >> shift) << (8 - bits)); };
  *red = channel(info->redMask, info->redShift, info->redBits);
  *green = channel(info->greenMask, info->greenShift, info->greenBits);
  *blue = channel(info->blueMask, info->blueShift, info->blueBits);
  *alpha = info->alphaBits > 0 ? channel(info->alphaMask, info->alphaShift, info->alphaBits) : 0;
}

uint32_t DirectDrawManager::ColorToPixel(const CMemorySurface* surface, int red, int green, int blue, int alpha) {
  DDPixelFormatInfo info;
  if (!GetPixelFormatInfo(surface, &info) || info.bitsPerPixel <= 8) return 0;  // no palettes here
  if (info.redBits + info.greenBits + info.blueBits + info.alphaBits != int(info.bitsPerPixel)) {
    Trace("\twarning : Surface total r(%d)g(%d)b(%d)a(%d) count differs from rgbcount (%d)", info.redBits,
          info.greenBits, info.blueBits, info.alphaBits, int(info.bitsPerPixel));
  }
  const auto channel = [](int value, uint32_t mask, int shift, int bits) {
    return bits > 0 ? ((uint32_t(value & 0xFF) >> (8 - bits)) << shift) & mask : 0u;
  };
  return channel(red, info.redMask, info.redShift, info.redBits) +
         channel(green, info.greenMask, info.greenShift, info.greenBits) +
         channel(blue, info.blueMask, info.blueShift, info.blueBits) +
         channel(alpha, info.alphaMask, info.alphaShift, info.alphaBits);
}

int DirectDrawManager::FindPaletteIndex(int count, const uint8_t (*entries)[4], int red, int green, int blue) {
  for (int i = 0; i < count; ++i) {
    if (entries[i][0] == red && entries[i][1] == green && entries[i][2] == blue) return i;
  }
  return 0;
}

int DirectDrawManager::Lock(CMemorySurface* surface) {
  if (surface == nullptr || surface->IsEmpty()) return Fail(kErrorLock, 0);
  surface->Lock(0);
  return 1;
}

int DirectDrawManager::Unlock(CMemorySurface* surface) {
  if (surface == nullptr) return Fail(kErrorUnlock, 0);
  surface->Unlock();
  return 1;
}

// Memory surfaces are never lost, whatever the display does.
int DirectDrawManager::RestoreSurface(CMemorySurface* surface) {
  Trace("\tSurface : %p is not lost", static_cast<void*>(surface));
  return 1;
}

int DirectDrawManager::RestoreAllSurfaces() {
  const int count = int(m_surfaces.size()) + (m_back ? 1 : 0);
  Trace("\nThere are %d surfaces used", count);
  for (int i = 0; i < count; ++i) {
    Trace("Processing surface %d", i);
    RestoreSurface(i < int(m_surfaces.size()) ? m_surfaces[size_t(i)].get() : m_back.get());
  }
  return 1;
}

int DirectDrawManager::GetAvailableMemory(uint32_t, uint32_t* total, uint32_t* free) {
  if (total == nullptr || free == nullptr) return Fail(kErrorAvailableMemory, 0);
  *total = *free = 0;  // no video memory
  return 1;
}
