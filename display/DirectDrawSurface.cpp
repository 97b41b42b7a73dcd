#include "display/DirectDrawSurface.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "display/Blit.h"
#include "display/DirectDraw.h"
#include "display/Draw.h"
#include "display/Exception.h"
#include "display/SurfaceTextContext.h"

// ---------------------------------------------------------------- CDirectDrawPalette

void CDirectDrawPalette::Initialize(unsigned count) {
  Release();
  if (count != 0 && count != 2 && count != 4 && count != 16 && count != 256) {
    ThrowDirectDrawError("CDirectDrawPalette::Initialize", static_cast<HRESULT>(count));
  }
  Set(count, 1, CPixelFormat(PIXEL_X8B8G8R8), static_cast<int32_t>(count), 0, 1);
  if (count == 0) return;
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
  if (!CDirectDraw::IsCreated()) return;
  const bool mipChain = (creationFlags & DDSURFACE_TEXTURE) && (creationFlags & DDSURFACE_FULL_MIP_CHAIN);
  const uint32_t levels = mipChain ? static_cast<uint32_t>(std::bit_width(std::min(w, h))) : 1;
  if (w == 0 || h == 0) ThrowDirectDrawError("CDirectDrawSurface::Initialize", DDERR_INVALIDPARAMS);
  auto memory = std::make_unique<CMipmapSurface>();
  if (!memory->Create(w, h, pixelFormat, 0, levels)) {
    ThrowDirectDrawError("CDirectDrawSurface::Initialize", DDERR_OUTOFMEMORY);
  }
  m_owned = std::move(memory);
  m_surface = m_owned.get();
  Set(w, h, pixelFormat, m_surface->pitch, (creationFlags & 0x0FFFFFFF) | SURFACE_OWNS_MEMORY, levels);
  pixels = m_surface->pixels;
  if (pixelFormat.flags & PF_PALETTED) m_palette.Initialize(1u << pixelFormat.bitsPerPixel);
  if ((creationFlags & DDSURFACE_TEXTURE) && CDirect3D::Device() != nullptr) {
    m_texture = std::make_unique<plat::DeviceTexture>(w, h);
    UploadTexture();
  }
}

void CDirectDrawSurface::Initialize(CMipmapSurface* surface) {
  Release();
  if (surface == nullptr) ThrowDirectDrawError("CDirectDrawSurface::Initialize", DDERR_INVALIDOBJECT);
  m_surface = surface;
  Set(surface->width, surface->height, surface->format, surface->pitch, 0, 1);
  pixels = surface->pixels;
}

void CDirectDrawSurface::Release() {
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
  m_surface->Lock(level);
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
  UploadTexture();
}

namespace {

// A channel widened to eight bits by repeating its top bits, as display
// hardware does, so that a 4-bit 0xF reads as 0xFF (full intensity).
uint32_t Widen(uint32_t pixel, uint32_t mask) {
  const int bits = MaskBitCount(mask);
  if (bits == 0) return 0;
  uint32_t value = (pixel & mask) >> MaskShift(mask);
  if (bits >= 8) return value >> (bits - 8);
  uint32_t wide = 0;
  for (int filled = 0; filled < 8; filled += bits) wide = wide << bits | value;
  return wide >> (((8 + bits - 1) / bits) * bits - 8);
}

}  // namespace

void CDirectDrawSurface::UploadTexture() {
  if (!m_texture || m_surface->pixels == nullptr) return;
  const CPixelFormat& source = m_surface->format;
  const int bytes = source.BytesPerPixel();
  uint32_t* texel = m_texture->Lock();
  if (!(source.flags & PF_RGB) || bytes < 1 || bytes > 4) {
    CMemorySurface texels(m_texture->Width(), m_texture->Height(), CPixelFormat(PIXEL_A8R8G8B8), texel);
    ConvertSurface(texels, *m_surface, nullptr, false, 0);
    m_texture->Unlock();
    return;
  }
  for (uint32_t y = 0; y < m_texture->Height(); ++y) {
    const uint8_t* row = m_surface->Row(static_cast<int>(y));
    for (uint32_t x = 0; x < m_texture->Width(); ++x, ++texel) {
      uint32_t pixel = 0;
      std::memcpy(&pixel, row + x * bytes, bytes);
      const uint32_t alpha = source.alphaMask != 0 ? Widen(pixel, source.alphaMask) : 0xFF;
      *texel = alpha << 24 | Widen(pixel, source.redMask) << 16 | Widen(pixel, source.greenMask) << 8 |
               Widen(pixel, source.blueMask);
    }
  }
  m_texture->Unlock();
}

plat::CTextContext* CDirectDrawSurface::GetDC() {
  if (m_surface == nullptr) ThrowDirectDrawError("CDirectDrawSurface::GetDC", DDERR_INVALIDOBJECT);
  if (m_dc) ThrowDirectDrawError("CDirectDrawSurface::GetDC", DDERR_DCALREADYCREATED);
  m_dc = std::make_unique<CSurfaceTextContext>(*this);
  return m_dc->Get();
}

void CDirectDrawSurface::ReleaseDC(plat::CTextContext* dc) {
  if (!m_dc || m_dc->Get() != dc) ThrowDirectDrawError("CDirectDrawSurface::ReleaseDC", DDERR_NODC);
  m_dc.reset();
}

// ---------------------------------------------------------------- fills and copies

namespace {

void RequireCreated(const CDirectDrawSurface& surface, const char* operation) {
  if (!surface.IsCreated()) ThrowDirectDrawError(operation, DDERR_INVALIDOBJECT);
}

CRect Bounds(const CSurface& surface) {
  return CRect(0, 0, static_cast<int>(surface.width) - 1, static_cast<int>(surface.height) - 1);
}

}  // namespace

void Clear(CDirectDrawSurface& surface, const unsigned* argb) {
  if (!surface.IsLocked()) RequireCreated(surface, "Clear");
  ClearSurface(surface, argb);
}

void Clear(CDirectDrawSurface& surface, const CRect& rect, const unsigned* argb) {
  if (!surface.IsLocked()) RequireCreated(surface, "Clear");
  FillRect(surface, rect, argb);
}

void Blit(CDirectDrawSurface& destination, CDirectDrawSurface& source, unsigned bltFlags) {
  Blit(destination, Bounds(destination), source, Bounds(source), bltFlags);
}

void Blit(CDirectDrawSurface& destination, const CRect& destinationRect, CDirectDrawSurface& source,
          const CRect& sourceRect, unsigned /*bltFlags*/) {
  const bool locked = destination.IsLocked() || source.IsLocked();
  if (!locked) {
    RequireCreated(destination, "Blit");
    RequireCreated(source, "Blit");
  }
  if (!StretchSurface(destination, destinationRect, source, sourceRect) && !locked) {
    ThrowDirectDrawError("Blit", DDERR_INVALIDRECT);
  }
}
