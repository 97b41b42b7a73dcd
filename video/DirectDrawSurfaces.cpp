// The display library's surfaces: creation, registered records, blits,
// colour keys, pixel formats and their rebuilding after a change of depth.
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "display/Exception.h"
#include "video/DirectDrawManager.h"

namespace {

// Only these four depths can become a surface. For any other, such as 15, the empty result makes
// CreateSurface fail with DDERR_INVALIDPIXELFORMAT.
std::optional<CPixelFormat> FormatOfDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8:
      return CPixelFormat(PIXEL_PALETTE8);
    case 16:
      return CPixelFormat(PIXEL_R5G6B5);
    case 24:
      return CPixelFormat(PIXEL_R8G8B8);
    case 32:
      return CPixelFormat(PIXEL_X8R8G8B8);
    default:
      return std::nullopt;
  }
}

// The shift is the count of zero bits below the mask and the width its count of set bits, so mask
// 0x07E0 gives shift 5 and 6 bits.
void MaskShiftAndBits(uint32_t mask, int& shift, int& bits) {
  // For a zero mask countr_zero would return 32, and shifting a 32-bit value that far is
  // undefined, so a missing channel gets shift 0 and 0 bits.
  shift = mask != 0 ? std::countr_zero(mask) : 0;
  bits = std::popcount(mask);
}

uint32_t ReadPixel(const uint8_t* pixel, int bytes) {
  // Starting from zero keeps the bytes that a pixel narrower than four bytes does not fill at 0,
  // so the value can be compared with a colour key. memcpy also copes with 24-bit pixels, which
  // are not aligned to any integer type.
  uint32_t value = 0;
  std::memcpy(&value, pixel, size_t(bytes));
  return value;
}

}  // namespace

// The checks run from the library's state to the description's contents, and nothing is registered
// until all have passed. The new surface is handed over to m_surfaces and the caller gets a plain
// pointer, to be given back through ReleaseSurface.
CMemorySurface* DirectDrawManager::CreateSurface(const DDSurfaceDescription* description) {
  if (!m_open) return FailNull<CMemorySurface>(kErrorNotOpen, 0);
  if (description == nullptr || description->size != 124) return FailNull<CMemorySurface>(kErrorBadParameter, 1);
  // Video and AGP memory do not exist here.
  if ((description->caps & kCapsVideoMemory) != 0)
    return FailNull<CMemorySurface>(kErrorCreateSurface, DDERR_UNSUPPORTED);
  const std::optional<CPixelFormat> format =
      FormatOfDepth(description->bitsPerPixel != 0 ? description->bitsPerPixel : m_bitsPerPixel);
  if (!format) return FailNull<CMemorySurface>(kErrorCreateSurface, DDERR_INVALIDPIXELFORMAT);
  if (description->width <= 0 || description->height <= 0) {
    return FailNull<CMemorySurface>(kErrorCreateSurface, DDERR_INVALIDPARAMS);
  }
  auto surface = std::make_unique<CMemorySurface>(uint32_t(description->width), uint32_t(description->height), *format);
  // The width, height and format were accepted above, so a surface that is still empty here is
  // reported as lack of memory.
  if (surface->IsEmpty()) return FailNull<CMemorySurface>(kErrorCreateSurface, DDERR_OUTOFMEMORY);
  // The system memory bit is added whatever the caller asked for, so HasCaps and
  // GetSurfaceDescription report it for each surface made here.
  return m_surfaces.Add(std::move(surface), description->caps | kCapsSystemMemory);
}

CMemorySurface* DirectDrawManager::CreateOffscreenSurface(int width, int height, uint32_t caps) {
  DDSurfaceDescription description;
  description.width = width;
  description.height = height;
  // A texture request keeps its bits as they are; any other one, including 0, also gets the
  // offscreen plain bit.
  description.caps = (caps & kCapsTexture) != 0 ? caps : caps | kCapsOffscreenPlain;
  // Asked for no memory in particular, the surface tries video memory first,
  // then AGP memory, neither of which exists here.
  if (caps == 0) Fail(kErrorCreateSurface, 0);
  CMemorySurface* surface = CreateSurface(&description);
  if (surface != nullptr) {
    Trace(caps != 0 ? "\tSurface %p created where user asked" : "\tSurface %p created in system memory",
          static_cast<void*>(surface));
  }
  return surface;
}

// This drops the surface from m_surfaces but leaves m_records alone. A surface that has a record
// should go through DeleteSurfaceObject, or the record would go on pointing at the released
// surface.
void DirectDrawManager::ReleaseSurface(CMemorySurface* surface) { m_surfaces.Remove(surface); }

// Pairs a new surface with a record in m_records, which owns the record. If the surface cannot be
// made, no record is added.
CDDSURFACE* DirectDrawManager::CreateSurfaceObject(int width, int height, uint32_t caps) {
  CMemorySurface* surface = CreateOffscreenSurface(width, height, caps);
  if (surface == nullptr) return nullptr;
  auto record = std::make_unique<CDDSURFACE>();
  record->surface = surface;
  // The record keeps the caps as they were asked for, not the widened ones of the surface, because
  // RebuildSurfaceObject passes them on to the record's callback.
  record->caps = caps;
  // A slot emptied by DeleteSurfaceObject is used again before the list grows. When it does grow,
  // the iterator must be taken from insert, since the old one may no longer be valid. Each record
  // has its own allocation, so pointers to records survive the growth.
  auto slot = std::find(m_records.begin(), m_records.end(), nullptr);
  if (slot == m_records.end()) slot = m_records.insert(m_records.end(), nullptr);
  *slot = std::move(record);
  return slot->get();
}

// A record that is not registered (a deleted one among them) is never read.
int DirectDrawManager::DeleteSurfaceObject(CDDSURFACE* record) {
  if (record == nullptr) return Fail(kErrorBadParameter, 1);
  // The search compares addresses only, which is why the size can be checked only after the record
  // has been found. An unknown record gives 0 with no error raised.
  const auto slot =
      std::find_if(m_records.begin(), m_records.end(), [&](const auto& kept) { return kept.get() == record; });
  if (slot == m_records.end()) return 0;
  if (record->size != 40) return Fail(kErrorBadParameter, 1);
  ReleaseSurface(record->surface);
  // The slot is emptied rather than erased, so the indices of the other records, as
  // FindSurfaceObjectIndex returns them, do not move.
  slot->reset();
  return 1;
}

int DirectDrawManager::FindSurfaceObjectIndex(const CMemorySurface* surface) const {
  for (size_t i = 0; i < m_records.size(); ++i) {
    // Slots of deleted records are null and have to be skipped before the surface is compared.
    if (m_records[i] && m_records[i]->surface == surface) return int(i);
  }
  return -1;
}

CDDSURFACE* DirectDrawManager::FindSurfaceObject(const CMemorySurface* surface) const {
  const int index = FindSurfaceObjectIndex(surface);
  return index >= 0 ? m_records[size_t(index)].get() : nullptr;
}

int DirectDrawManager::HasCaps(const CMemorySurface* surface, uint32_t caps) {
  const DDSurfaceState* state = m_surfaces.Find(surface);
  if (state == nullptr) return Fail(kErrorBadParameter, 1);
  // All the requested bits must be present: asking for two bits of which the surface has one gives
  // 0. Unlike an unregistered surface, a missing bit raises no error.
  return (state->caps & caps) == caps;
}

// The effects are copied and stay in force until the next call, but they act only on blits whose
// caller passes `effects` as true. Null effects put the defaults back.
void DirectDrawManager::SetBlitEffects(uint32_t flags, const DDBltFx* effects) {
  m_effectFlags = flags;
  m_effects = effects != nullptr ? *effects : DDBltFx{};
}

// Checks the arguments and fills in the defaults, then leaves the copying to CopyStretched. A null
// destination means the back surface and a null rectangle the whole surface. No conversion is
// done, so both surfaces must have the same format.
int DirectDrawManager::Blit(CMemorySurface* source, CMemorySurface* destination, const int* sourceRect,
                            const int* destinationRect, bool effects) {
  if (destination == nullptr) destination = m_back;
  if (source == nullptr || destination == nullptr) return Fail(kErrorBadParameter, source == nullptr ? 1 : 2);
  if (source->format != destination->format || source->IsEmpty() || destination->IsEmpty()) {
    return Fail(kErrorBlitFast, DDERR_INVALIDPIXELFORMAT);
  }
  const int whole[2][4] = {{0, 0, int(source->width), int(source->height)},
                           {0, 0, int(destination->width), int(destination->height)}};
  // Rectangles are left, top, right, bottom, with right and bottom just outside the area, so a
  // width is right minus left.
  const int* from = sourceRect != nullptr ? sourceRect : whole[0];
  const int* to = destinationRect != nullptr ? destinationRect : whole[1];
  // Both rectangles must have a positive area, which also keeps CopyStretched from dividing by
  // zero. The source one must lie inside its surface, because its pixels are read without further
  // checks; the destination one may stick out and is clipped later.
  if (from[2] <= from[0] || from[3] <= from[1] || to[2] <= to[0] || to[3] <= to[1] || from[0] < 0 || from[1] < 0 ||
      from[2] > int(source->width) || from[3] > int(source->height)) {
    return Fail(kErrorBlitFast, DDERR_INVALIDRECT);
  }
  const uint32_t flags = effects ? m_effectFlags : 0;
  const DDSurfaceState* state = m_surfaces.Find(source);
  // The colour key takes part whenever the source has one set; the caller has no argument to turn
  // it off.
  CopyStretched(*source, *destination, from, to, state != nullptr && state->keyed ? state : nullptr, flags);
  return 1;
}

// Each destination pixel takes the source pixel it falls on (mirrored by the
// effects); the columns are worked out once per blit. The back surface's
// clip list bounds what a blit onto it touches.
void DirectDrawManager::CopyStretched(CMemorySurface& source, CMemorySurface& destination, const int* from,
                                      const int* to, const DDSurfaceState* keyed, uint32_t effects) {
  const bool back = &destination == m_back;
  // The drawn area is the overlap of the destination surface, the target rectangle and, for the
  // back surface, the clip list. If they do not overlap, left reaches right or top reaches bottom
  // and nothing is drawn.
  const int left = std::max({0, to[0], back ? m_clipList[0] : 0});
  const int top = std::max({0, to[1], back ? m_clipList[1] : 0});
  const int right = std::min({int(destination.width), to[2], back ? m_clipList[2] : int(destination.width)});
  const int bottom = std::min({int(destination.height), to[3], back ? m_clipList[3] : int(destination.height)});
  const int bytes = source.BytesPerPixel();
  const bool fill = (effects & DDBltFx::kBlitColorFill) != 0;
  if (fill) keyed = nullptr;  // a fill has no source to key
  // The mirror bits count only when the blit flags include kBlitDdfx; otherwise they are ignored
  // even if they are set in m_effects.
  const uint32_t ddfx = (effects & DDBltFx::kBlitDdfx) != 0 ? m_effects.ddfx : 0;
  const int fromWidth = from[2] - from[0], fromHeight = from[3] - from[1];
  const int toWidth = to[2] - to[0], toHeight = to[3] - to[1];
  std::vector<int> columns;
  for (int x = left; x < right; ++x) {
    // The offset is measured from the unclipped edge to[0], so clipping hides part of the picture
    // without shifting or rescaling the rest. Stretching 4 pixels to 8, offset 5 takes column 5 *
    // 4 / 8 = 2, or 4 - 1 - 2 = 1 when mirrored. The 64-bit product cannot overflow.
    const int column = int(int64_t(x - to[0]) * fromWidth / toWidth);
    columns.push_back(from[0] + ((ddfx & DDBltFx::kFxMirrorLeftRight) != 0 ? fromWidth - 1 - column : column));
  }
  for (int y = top; y < bottom; ++y) {
    const int row = int(int64_t(y - to[1]) * fromHeight / toHeight);
    const uint8_t* sourceRow =
        source.Row(from[1] + ((ddfx & DDBltFx::kFxMirrorUpDown) != 0 ? fromHeight - 1 - row : row));
    uint8_t* out = destination.Row(y) + ptrdiff_t(left) * bytes;
    for (const int column : columns) {
      // A fill takes each pixel from the first bytes of fillColor, so that value must already be
      // in the destination's pixel format.
      const uint8_t* pixel =
          fill ? reinterpret_cast<const uint8_t*>(&m_effects.fillColor) : sourceRow + ptrdiff_t(column) * bytes;
      const uint32_t value = ReadPixel(pixel, bytes);
      // Both ends of the key range are left out of the copy: with low 5 and high 7, the values 5,
      // 6 and 7 leave the destination as it was.
      if (keyed == nullptr || value < keyed->sourceKey.low || value > keyed->sourceKey.high) {
        std::memcpy(out, pixel, size_t(bytes));
      }
      // The output moves on for skipped pixels too, otherwise the rest of the row would slide
      // left.
      out += bytes;
    }
  }
}

// Draws the whole surface onto the back surface with its top left corner at x, y. The percentages
// are applied in integers and truncated: 64 pixels at 150 percent become 96, while at 1 percent
// they become 0, and Blit refuses the empty rectangle.
int DirectDrawManager::BlitScaled(int x, int y, CMemorySurface* surface, int scaleXPercent, int scaleYPercent,
                                  bool effects) {
  if (surface == nullptr) return Fail(kErrorBadParameter, 3);
  const int rect[4] = {x, y, x + int(surface->width) * scaleXPercent / 100,
                       y + int(surface->height) * scaleYPercent / 100};
  return Blit(surface, nullptr, nullptr, rect, effects);
}

int DirectDrawManager::ClearSurface(CMemorySurface* surface) {
  if (surface == nullptr) return Fail(kErrorBadParameter, 1);
  if (!surface->IsEmpty()) {
    // The rows are cleared one by one through Row, so nothing is assumed about how they follow
    // each other in memory. On a palette surface the zero bytes mean entry 0, whatever its colour
    // is.
    for (uint32_t y = 0; y < surface->height; ++y) std::memset(surface->Row(int(y)), 0, size_t(surface->RowBytes()));
  }
  return 1;
}

int DirectDrawManager::GetSurfaceSize(const CMemorySurface* surface, int* width, int* height, int* pitch) {
  if (surface == nullptr || width == nullptr || height == nullptr) return Fail(kErrorSurfaceDescription, 0);
  *width = int(surface->width);
  *height = int(surface->height);
  // The pitch is in bytes, unlike the width and height, and is optional.
  if (pitch != nullptr) *pitch = int(surface->RowBytes());
  return 1;
}

// Works only for registered surfaces, since the caps are kept in the m_surfaces state and not in
// the surface itself; GetSurfaceSize has no such need. The caller must have set the description's
// size before the call.
int DirectDrawManager::GetSurfaceDescription(const CMemorySurface* surface, DDSurfaceDescription* description) {
  const DDSurfaceState* state = m_surfaces.Find(surface);
  if (state == nullptr) return Fail(kErrorBadParameter, 1);
  if (description == nullptr || description->size != 124) return Fail(kErrorBadParameter, 2);
  description->width = int(surface->width);
  description->height = int(surface->height);
  description->caps = state->caps;
  description->bitsPerPixel = int(surface->format.bitsPerPixel);
  return 1;
}

int DirectDrawManager::GetColorKey(const CMemorySurface* surface, DDColorKey* key) {
  const DDSurfaceState* state = m_surfaces.Find(surface);
  if (state == nullptr) return Fail(kErrorBadParameter, 1);
  if (key == nullptr) return Fail(kErrorBadParameter, 2);
  // Having no key is an error here, so a caller can tell it apart from a key whose values are 0.
  if (!state->keyed) return Fail(kErrorGetColourKey, DDERR_NOCOLORKEY);
  *key = state->sourceKey;
  return 1;
}

// Sets the source key that Blit obeys, in raw pixel values of the surface's own format. A null key
// removes it. Equal low and high values are allowed and key out a single colour.
int DirectDrawManager::SetColorKey(CMemorySurface* surface, uint32_t flags, const DDColorKey* key) {
  DDSurfaceState* state = m_surfaces.Find(surface);
  if (state == nullptr) return Fail(kErrorBadParameter, 1);
  if (flags != kColorKeySourceBlit) return Fail(kErrorSetColourKey, DDERR_UNSUPPORTED);
  if (key != nullptr && key->low > key->high) return Fail(kErrorSetColourKey, DDERR_INVALIDPARAMS);
  state->keyed = key != nullptr;
  state->sourceKey = key != nullptr ? *key : DDColorKey{};
  return 1;
}

// Turns the colour into the surface's pixel value and keys out exactly that value. If the surface
// has a record, the colour parts are stored there as well, so that RebuildSurfaceObject can set
// the key again in another depth.
int DirectDrawManager::SetColorKeyRGB(CMemorySurface* surface, uint32_t flags, int red, int green, int blue,
                                      int alpha) {
  const uint32_t pixel = ColorToPixel(surface, red, green, blue, alpha);
  const DDColorKey key{pixel, pixel};
  // ColorToPixel also returns 0 when it fails, so a null surface is caught by this call, before
  // the record is touched.
  if (!SetColorKey(surface, flags, &key)) return 0;
  if (CDDSURFACE* record = FindSurfaceObject(surface)) {
    record->colourKeySet = true;
    record->keyRed = red;
    record->keyGreen = green;
    record->keyBlue = blue;
    record->keyAlpha = alpha;
  }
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
  // Shifts and widths are derived from the masks, so they cannot disagree with them. ColorToPixel
  // and SplitColor work from these fields.
  MaskShiftAndBits(format.redMask, info->redShift, info->redBits);
  MaskShiftAndBits(format.greenMask, info->greenShift, info->greenBits);
  MaskShiftAndBits(format.blueMask, info->blueShift, info->blueBits);
  MaskShiftAndBits(format.alphaMask, info->alphaShift, info->alphaBits);
  return 1;
}

void DirectDrawManager::SplitColor(uint32_t pixel, const DDPixelFormatInfo* info, int* red, int* green, int* blue,
                                   int* alpha) {
  // Each channel is moved to the top of an 8-bit value and the low bits stay 0, so full red with 5
  // bits comes out as 31 << 3 = 248, not 255. A channel with a zero mask gives 0.
  const auto channel = [&](uint32_t mask, int shift, int bits) { return int(((pixel & mask) >> shift) << (8 - bits)); };
  *red = channel(info->redMask, info->redShift, info->redBits);
  *green = channel(info->greenMask, info->greenShift, info->greenBits);
  *blue = channel(info->blueMask, info->blueShift, info->blueBits);
  *alpha = info->alphaBits > 0 ? channel(info->alphaMask, info->alphaShift, info->alphaBits) : 0;
}

// Packs a colour of 0 to 255 per channel into the surface's format, or looks it up in the attached
// palette for 8 bits and less. The result 0 is ambiguous: it is a valid pixel, but also the answer
// for a null surface, a missing palette or a colour the palette lacks.
uint32_t DirectDrawManager::ColorToPixel(const CMemorySurface* surface, int red, int green, int blue, int alpha) {
  DDPixelFormatInfo info;
  if (!GetPixelFormatInfo(surface, &info)) return 0;
  if (info.bitsPerPixel <= 8) {
    const DDSurfaceState* state = m_surfaces.Find(surface);
    const CDirectDrawPalette* palette = state != nullptr ? state->palette : nullptr;
    if (palette == nullptr || palette->IsEmpty()) return 0;
    return uint32_t(
        FindPaletteIndex(int(palette->width), static_cast<const DDPaletteEntry*>(palette->pixels), red, green, blue));
  }
  // The mismatch is only logged and the conversion goes on, since a format may have bits that
  // belong to no channel.
  if (info.redBits + info.greenBits + info.blueBits + info.alphaBits != int(info.bitsPerPixel)) {
    Trace("\twarning : Surface total r(%d)g(%d)b(%d)a(%d) count differs from rgbcount (%d)", info.redBits,
          info.greenBits, info.blueBits, info.alphaBits, int(info.bitsPerPixel));
  }
  // Keeps the top bits of the low byte: red 255 with 5 bits at shift 11 becomes 31 << 11 = 0xF800.
  // Values above 255 wrap rather than saturate, so 256 counts as 0.
  const auto channel = [](int value, uint32_t mask, int shift, int bits) {
    return bits > 0 ? ((uint32_t(value & 0xFF) >> (8 - bits)) << shift) & mask : 0u;
  };
  return channel(red, info.redMask, info.redShift, info.redBits) +
         channel(green, info.greenMask, info.greenShift, info.greenBits) +
         channel(blue, info.blueMask, info.blueShift, info.blueBits) +
         channel(alpha, info.alphaMask, info.alphaShift, info.alphaBits);
}

// Only an exact match counts, there is no search for the nearest colour. The first of several
// equal entries wins, and with no match the answer is 0, the same as for a match at entry 0.
int DirectDrawManager::FindPaletteIndex(int count, const DDPaletteEntry* entries, int red, int green, int blue) {
  for (int i = 0; i < count; ++i) {
    if (entries[i].red == red && entries[i].green == green && entries[i].blue == blue) return i;
  }
  return 0;
}

int DirectDrawManager::Lock(CMemorySurface* surface) {
  // An empty surface has no pixels to give access to, so it is refused here; Unlock checks for
  // null alone.
  if (surface == nullptr || surface->IsEmpty()) return Fail(kErrorLock, 0);
  surface->Lock(0);
  return 1;
}

int DirectDrawManager::Unlock(CMemorySurface* surface) {
  if (surface == nullptr) return Fail(kErrorUnlock, 0);
  surface->Unlock();
  return 1;
}

int DirectDrawManager::GetAvailableMemory(uint32_t, uint32_t* total, uint32_t* free) {
  if (total == nullptr || free == nullptr) return Fail(kErrorAvailableMemory, 0);
  *total = *free = 0;  // no video memory
  return 1;
}

// Memory surfaces are never lost; a change of depth leaves them in the old
// format, so they are rebuilt as a lost surface whose mode went wrong is.
// One made since, in the new depth, is left alone.
int DirectDrawManager::RestoreSurface(CMemorySurface* surface) {
  Trace("\tSurface : %p is not lost", static_cast<void*>(surface));
  // Work is needed only between a change of depth and the end of RestoreAllSurfaces, which clears
  // the flag. All outcomes return 1, including a rebuild that did not succeed.
  if (!m_depthChanged || surface == nullptr || int(surface->format.bitsPerPixel) == m_bitsPerPixel) return 1;
  Trace("\tbut it's a system memory surface and bpp has changed");
  if (surface == m_back) {
    Trace("\tThis surface is part of complex flipping chain...");
    return 1;
  }
  // A surface with a record can be rebuilt from what the record holds. For others only the
  // m_restore callback can help, and its result is not looked at.
  if (CDDSURFACE* record = FindSurfaceObject(surface)) {
    RebuildSurfaceObject(*record, 0);
    return 1;
  }
  Trace("\tIt's not a CDDSURFACE can't recreate and reload bitmap");
  const DDSurfaceState* state = m_surfaces.Find(surface);
  // The callback gets the old surface, still registered, and the colour key flag tells it that a
  // key was set and must be defined again.
  m_restore(this, surface, state != nullptr && state->keyed ? kRestoreRecreate | kRestoreColorKey : kRestoreRecreate);
  return 1;
}

// The record's surface is made again by its callback, or from its bitmap
// file, and gets its colour key back; a record neither can refill keeps
// the surface it had.
void DirectDrawManager::RebuildSurfaceObject(CDDSURFACE& record, uint32_t caps) {
  CMemorySurface* rebuilt = nullptr;
  if (record.restore != nullptr) {
    Trace("\tCDDSURFACE so Recreate surface at %p and ask user to reload bitmap %s ",
          static_cast<void*>(record.surface), record.fileName.c_str());
    // The null record with kRestoreRecreate asks the callback for a new surface instead of a
    // refill of the old one.
    rebuilt = record.restore(this, nullptr, record.fileName.c_str(), kRestoreRecreate, record.caps);
  } else {
    Trace("\tCDDSURFACE so Recreate surface at %p and reload bitmap %s ", static_cast<void*>(record.surface),
          record.fileName.c_str());
    rebuilt = LoadBitmapPixels(record.fileName.c_str(), caps);
  }
  // The old surface is released only after a replacement exists, so a failed reload leaves the
  // record with a surface it can still use.
  if (rebuilt == nullptr) return;
  ReleaseSurface(record.surface);
  record.surface = rebuilt;
  if (record.colourKeySet) {
    // The key is worked out again from the colour, because its pixel value depends on the depth:
    // pure red is 0xF800 in 16-bit 5-6-5 but 0xFF0000 with 8 bits per channel. The record must
    // already point to the new surface for SetColorKeyRGB to find it.
    SetColorKeyRGB(rebuilt, kColorKeySourceBlit, record.keyRed, record.keyGreen, record.keyBlue, record.keyAlpha);
  }
}

int DirectDrawManager::RestoreAllSurfaces() {
  // The list is taken once up front, as rebuilding adds and removes surfaces in m_surfaces during
  // the loop. Replacements made on the way are not visited.
  const std::vector<CMemorySurface*> surfaces = m_surfaces.List();
  Trace("\nThere are %d surfaces used", int(surfaces.size()));
  for (size_t i = 0; i < surfaces.size(); ++i) {
    Trace("Processing surface %d", int(i));
    RestoreSurface(surfaces[i]);
  }
  // Cleared only after the loop, since RestoreSurface does nothing once this flag is false.
  m_depthChanged = false;
  return 1;
}

// Restores nothing: it logs what a user's function would have to do for each flag set, and returns
// 0. Several flags can be set at once, so each is tested on its own.
int DirectDrawManager::DefaultRestoreCallback(DirectDrawManager* manager, CMemorySurface* surface, int flags) {
  manager->Trace("\tCannot restore surface %p and no user function defined...", static_cast<void*>(surface));
  if ((flags & kRestoreReload) != 0) manager->Trace("\tSurface only need to be reloaded in surface");
  if ((flags & kRestoreRecreate) != 0) manager->Trace("\tSurface need to be deleted, recreated and bitmap reloaded");
  if ((flags & kRestoreColorKey) != 0) manager->Trace("\tSurface need color key to be redefined");
  if ((flags & kRestoreColorKeyIfAny) != 0) {
    manager->Trace("\tSurface need color key to be redefined if any was defined before");
  }
  return 0;
}
