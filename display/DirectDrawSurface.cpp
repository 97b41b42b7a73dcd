/*
 * Puts a drawing surface over a block of mipmapped memory that it either owns or borrows, and
 * copies that memory's size, pitch and pixel pointer into its own fields. A texture surface also
 * keeps a device copy when a 3D device exists: Lock notes whether and where the pixels may change,
 * and Unlock converts that area to 32-bit texels. Clear and Blit at the end add creation checks to
 * the plain fill and stretch routines.
 */
#include "display/DirectDrawSurface.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "display/Blit.h"
#include "display/DirectDraw.h"
#include "display/Draw.h"
#include "display/Exception.h"
#include "display/SurfaceTextContext.h"

// ---------------------------------------------------------------- CDirectDrawPalette

void CDirectDrawPalette::Initialize(unsigned count) {
  // The old entries go before the count is checked, so a rejected count leaves the palette empty.
  Release();
  if (count != 0 && count != 2 && count != 4 && count != 16 && count != 256) {
    ThrowDirectDrawError("CDirectDrawPalette::Initialize", static_cast<HRESULT>(count));
  }
  Set(count, 1, CPixelFormat(PIXEL_X8B8G8R8), static_cast<int32_t>(count), 0, 1);
  if (count == 0) return;
  // The array is value-initialised, so every entry starts as zero.
  m_entries = std::make_unique<uint32_t[]>(count);
  pixels = m_entries.get();
}

void CDirectDrawPalette::Release() {
  m_entries.reset();
  Reset();
}

// ---------------------------------------------------------------- CDirectDrawSurface

void CDirectDrawSurface::Initialize(unsigned w, unsigned h, const CPixelFormat& pixelFormat,
                                    unsigned creationFlags) {
  Release();
  // Without a DirectDraw object the call returns quietly and the surface stays released; callers
  // see no exception.
  if (!CDirectDraw::IsCreated()) return;
  const bool mipChain = (creationFlags & DDSURFACE_TEXTURE) && (creationFlags & DDSURFACE_FULL_MIP_CHAIN);
  // The chain ends when the shorter side reaches 1: for 64 x 16, bit_width(16) gives 5 levels,
  // whose short sides are 16, 8, 4, 2 and 1.
  const uint32_t levels = mipChain ? static_cast<uint32_t>(std::bit_width(std::min(w, h))) : 1;
  if (w == 0 || h == 0) ThrowDirectDrawError("CDirectDrawSurface::Initialize", DDERR_INVALIDPARAMS);
  // Held locally until Create succeeds, so a failure throws with this surface still empty.
  auto memory = std::make_unique<CMipmapSurface>();
  if (!memory->Create(w, h, pixelFormat, 0, levels)) {
    ThrowDirectDrawError("CDirectDrawSurface::Initialize", DDERR_OUTOFMEMORY);
  }
  m_owned = std::move(memory);
  m_surface = m_owned.get();
  // The top four bits of the caller's flags are dropped before the ownership flag is added.
  Set(w, h, pixelFormat, m_surface->pitch, (creationFlags & 0x0FFFFFFF) | SURFACE_OWNS_MEMORY, levels);
  pixels = m_surface->pixels;
  // One entry per possible index: 8 bits per pixel give 256, 4 bits give 16.
  if (pixelFormat.flags & PF_PALETTED) m_palette.Initialize(1u << pixelFormat.bitsPerPixel);
  if ((creationFlags & DDSURFACE_TEXTURE) && CDirect3D::Device() != nullptr) {
    m_texture = std::make_unique<plat::DeviceTexture>(w, h);
    // Fills the device copy at once, so it matches the memory even before the first Lock.
    UploadTexture(WholeRect());
  }
}

void CDirectDrawSurface::Initialize(CMipmapSurface* surface) {
  Release();
  if (surface == nullptr) ThrowDirectDrawError("CDirectDrawSurface::Initialize", DDERR_INVALIDOBJECT);
  // Borrowed: m_owned stays empty, so Release forgets the pointer without freeing it, and the
  // caller must keep the memory alive. No texture is made, so Unlock uploads nothing.
  m_surface = surface;
  Set(surface->width, surface->height, surface->format, surface->pitch, 0, 1);
  pixels = surface->pixels;
}

void CDirectDrawSurface::Release() {
  // The text context refers to this surface, so it goes first. Unlock may still upload pixels, so
  // it must come before the texture and the memory are dropped.
  m_dc.reset();
  if (pitch != 0 && IsLocked()) Unlock();
  m_palette.Release();
  m_texture.reset();
  m_owned.reset();
  m_surface = nullptr;
  Reset();
}

void CDirectDrawSurface::Lock(int level) {
  if (m_surface == nullptr) ThrowDirectDrawError("CDirectDrawSurface::Lock", DDERR_INVALIDOBJECT);
  // Only level 0 has a device copy, and a lock for reading leaves it as it is.
  m_uploadOnUnlock = level == 0 && (flags & SURFACE_LOCK_MASK) != SURFACE_LOCK_READ;
  // Taken before the level is locked. Each Lock starts from the whole surface again, so
  // LimitUploadTo has effect only between Lock and Unlock.
  m_uploadRect = WholeRect();
  m_surface->Lock(level);
  // While locked, the public fields describe the locked level; Unlock puts this saved size back.
  m_savedWidth = width;
  m_savedHeight = height;
  pixels = m_surface->pixels;
  width = m_surface->width;
  height = m_surface->height;
  pitch = m_surface->pitch;
}

void CDirectDrawSurface::Unlock() {
  if (m_surface == nullptr) ThrowDirectDrawError("CDirectDrawSurface::Unlock", DDERR_INVALIDOBJECT);
  m_surface->Unlock();
  pixels = m_surface->pixels;
  width = m_savedWidth;
  height = m_savedHeight;
  // Comes after the memory is unlocked, because the upload reads the rows through m_surface.
  if (m_uploadOnUnlock) UploadTexture(m_uploadRect);
}

// The rectangle must cover every pixel changed under the lock, since changes outside it don't
// reach the device copy. A second call replaces the first. A rectangle wholly outside turns inside
// out, such as left 70 and right 63 on a 64-wide surface, and UploadTexture then skips it.
void CDirectDrawSurface::LimitUploadTo(const CRect& rect) {
  const CRect bounds = WholeRect();
  m_uploadRect = CRect(std::max(rect.left, bounds.left), std::max(rect.top, bounds.top),
                       std::min(rect.right, bounds.right), std::min(rect.bottom, bounds.bottom));
}

CRect CDirectDrawSurface::WholeRect() const {
  return m_surface != nullptr ? CRect(0, 0, int(m_surface->width) - 1, int(m_surface->height) - 1) : CRect();
}

namespace {

// Where a source format keeps its channels.
struct TexelMasks {
  uint32_t alpha;
  uint32_t red;
  uint32_t green;
  uint32_t blue;
};

// A channel widened to eight bits by repeating its top bits, as display
// hardware does, so that a 4-bit 0xF reads as 0xFF (full intensity). Only
// the lowest run of set bits counts as the channel. Inline and constant
// for the fixed formats, so that their rows vectorise.
constexpr uint32_t Widen(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::countr_one(mask >> shift);
  uint32_t value = (pixel & mask) >> shift;
  // Wider channels keep their top eight bits: a 10-bit 0x3FF becomes 0xFF.
  if (bits >= 8) return value >> (bits - 8);
  uint32_t wide = 0;
  // Repeats the value until at least eight bits are filled, then the return drops the surplus. A
  // 5-bit 0x10 is written twice as 0x210, ten bits, and shifted right by 2 to give 0x84.
  for (int filled = 0; filled < 8; filled += bits) wide = wide << bits | value;
  return wide >> (((8 + bits - 1) / bits) * bits - 8);
}

constexpr uint32_t ToTexel(uint32_t pixel, const TexelMasks& masks) {
  // A format without an alpha mask gives opaque texels, so a 5-6-5 pixel of 0xF800 becomes
  // 0xFFFF0000.
  const uint32_t alpha = masks.alpha != 0 ? Widen(pixel, masks.alpha) : 0xFF;
  return alpha << 24 | Widen(pixel, masks.red) << 16 | Widen(pixel, masks.green) << 8 | Widen(pixel, masks.blue);
}

uint32_t LoadPixel(const uint8_t* at, int bytes) {
  uint32_t pixel = 0;
  // Copies just the pixel's own bytes, so the last 3-byte pixel of a row doesn't read past its
  // end; the bytes not copied stay zero.
  std::memcpy(&pixel, at, static_cast<size_t>(bytes));
  return pixel;
}

// A whole 16- or 32-bit load where the size allows: the vectoriser takes
// those, not a part of a wider value.
template <int kBytes>
uint32_t LoadPixel(const uint8_t* at) {
  using Word = std::conditional_t<kBytes == 2, uint16_t, uint32_t>;
  // A 3-byte pixel fails this test, as its Word is four bytes, and takes the bytewise load.
  if constexpr (kBytes == sizeof(Word)) {
    Word pixel;
    std::memcpy(&pixel, at, sizeof pixel);
    return pixel;
  } else {
    return LoadPixel(at, kBytes);
  }
}

// One row of a format textures are made in, its size and masks constant.
template <int kBytes, TexelMasks kMasks>
void UploadFixedRow(uint32_t* to, const uint8_t* from, uint32_t count, const CPixelFormat&) {
  // A 64-bit index keeps the source address affine, so the loop vectorises.
  for (size_t x = 0; x < count; ++x) to[x] = ToTexel(LoadPixel<kBytes>(from + x * kBytes), kMasks);
}

// One row of any other RGB format, through its masks as they come.
void UploadAnyRow(uint32_t* to, const uint8_t* from, uint32_t count, const CPixelFormat& format) {
  const int bytes = format.BytesPerPixel();
  const TexelMasks masks{format.alphaMask, format.redMask, format.greenMask, format.blueMask};
  for (uint32_t x = 0; x < count; ++x) to[x] = ToTexel(LoadPixel(from + x * bytes, bytes), masks);
}

using UploadRow = void (*)(uint32_t*, const uint8_t*, uint32_t, const CPixelFormat&);

// Pairs the depth and masks that UploadRowFor compares with the row routine compiled for them.
struct FixedFormat {
  uint32_t bitsPerPixel;
  TexelMasks masks;
  UploadRow row;
};

template <int kBits, TexelMasks kMasks>
constexpr FixedFormat Fixed() {
  // The masks to match and the masks to convert by come from the same template argument, so they
  // can't drift apart. Bits round up to bytes: 24 gives 3.
  return {kBits, kMasks, UploadFixedRow<(kBits + 7) / 8, kMasks>};
}

// The formats textures are made in: pictures with and without alpha in the
// screen's depths, the sprites' scratch textures and the white texel.
constexpr FixedFormat kFixedFormats[] = {
    Fixed<32, TexelMasks{0xFF000000, 0xFF0000, 0xFF00, 0xFF}>(),
    Fixed<32, TexelMasks{0, 0xFF0000, 0xFF00, 0xFF}>(),
    Fixed<24, TexelMasks{0, 0xFF0000, 0xFF00, 0xFF}>(),
    Fixed<16, TexelMasks{0, 0xF800, 0x07E0, 0x1F}>(),
    Fixed<16, TexelMasks{0, 0x7C00, 0x03E0, 0x1F}>(),
    Fixed<16, TexelMasks{0x8000, 0x7C00, 0x03E0, 0x1F}>(),
    Fixed<16, TexelMasks{0xF000, 0x0F00, 0x00F0, 0x0F}>(),
};

// The depth and all four masks must match. The choice affects speed, not the result, as both kinds
// of row go through ToTexel; a 16-bit format with red in the low bits falls to UploadAnyRow.
UploadRow UploadRowFor(const CPixelFormat& format) {
  for (const FixedFormat& fixed : kFixedFormats) {
    if (format.bitsPerPixel == fixed.bitsPerPixel && format.alphaMask == fixed.masks.alpha &&
        format.redMask == fixed.masks.red && format.greenMask == fixed.masks.green &&
        format.blueMask == fixed.masks.blue) {
      return fixed.row;
    }
  }
  return UploadAnyRow;
}

}  // namespace

void CDirectDrawSurface::UploadTexture(const CRect& rect) {
  // Beyond this point the rectangle must lie inside the surface, because the loop below does no
  // clipping.
  if (!m_texture || m_surface->pixels == nullptr || rect.left > rect.right || rect.top > rect.bottom) return;
  const CPixelFormat& source = m_surface->format;
  const int bytes = source.BytesPerPixel();
  uint32_t* texels = m_texture->Lock();
  if (!(source.flags & PF_RGB) || bytes < 1 || bytes > 4) {
    // Formats no texture is made in are converted whole.
    CMemorySurface whole(m_texture->Width(), m_texture->Height(), CPixelFormat(PIXEL_A8R8G8B8), texels);
    // ConvertSurface locks nothing itself; the texture is locked above and the source pixels were
    // checked for null.
    ConvertSurface(whole, *m_surface, nullptr, false, 0);
    m_texture->Unlock();
    return;
  }
  const UploadRow row = UploadRowFor(source);
  const size_t width = m_texture->Width();
  // The corners are inclusive, so columns 4 to 7 make 4 pixels.
  const uint32_t count = static_cast<uint32_t>(rect.right - rect.left + 1);
  for (int y = rect.top; y <= rect.bottom; ++y) {
    // The texture's rows are packed at its width: with width 64, row 2 and left 8 start at texel
    // 136. The source offset is in bytes instead.
    row(texels + size_t(y) * width + size_t(rect.left), m_surface->Row(y) + rect.left * bytes, count, source);
  }
  m_texture->Unlock();
}

plat::CTextContext* CDirectDrawSurface::GetDC() {
  if (m_surface == nullptr) ThrowDirectDrawError("CDirectDrawSurface::GetDC", DDERR_INVALIDOBJECT);
  // One context at a time; it must go back through ReleaseDC before another can be had.
  if (m_dc) ThrowDirectDrawError("CDirectDrawSurface::GetDC", DDERR_DCALREADYCREATED);
  m_dc = std::make_unique<CSurfaceTextContext>(*this);
  return m_dc->Get();
}

void CDirectDrawSurface::ReleaseDC(plat::CTextContext* dc) {
  // A pointer other than the one GetDC gave throws and leaves the current context in place.
  if (!m_dc || m_dc->Get() != dc) ThrowDirectDrawError("CDirectDrawSurface::ReleaseDC", DDERR_NODC);
  m_dc.reset();
}

// ---------------------------------------------------------------- fills and copies

namespace {

void RequireCreated(const CDirectDrawSurface& surface, const char* operation) {
  if (!surface.IsCreated()) ThrowDirectDrawError(operation, DDERR_INVALIDOBJECT);
}

CRect Bounds(const CSurface& surface) {
  // Inclusive corners, so a surface of zero width gets right = -1, an empty rectangle.
  return CRect(0, 0, static_cast<int>(surface.width) - 1, static_cast<int>(surface.height) - 1);
}

}  // namespace

void Clear(CDirectDrawSurface& surface, const unsigned* argb) {
  // A locked surface skips the creation check.
  if (!surface.IsLocked()) RequireCreated(surface, "Clear");
  ClearSurface(surface, argb);
}

void Clear(CDirectDrawSurface& surface, const CRect& rect, const unsigned* argb) {
  if (!surface.IsLocked()) RequireCreated(surface, "Clear");
  FillRect(surface, rect, argb);
}

void Blit(CDirectDrawSurface& destination, CDirectDrawSurface& source, unsigned bltFlags) {
  // Surfaces of different sizes are scaled to fit, since both whole areas are passed on.
  Blit(destination, Bounds(destination), source, Bounds(source), bltFlags);
}

void Blit(CDirectDrawSurface& destination, const CRect& destinationRect, CDirectDrawSurface& source,
          const CRect& sourceRect, unsigned /*bltFlags*/) {
  // One locked surface is enough to turn off both the creation checks and the exception below, so
  // a refused copy then passes silently with nothing drawn.
  const bool locked = destination.IsLocked() || source.IsLocked();
  if (!locked) {
    RequireCreated(destination, "Blit");
    RequireCreated(source, "Blit");
  }
  if (!StretchSurface(destination, destinationRect, source, sourceRect) && !locked) {
    ThrowDirectDrawError("Blit", DDERR_INVALIDRECT);
  }
}
