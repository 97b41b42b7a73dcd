#pragma once

#include <cstdint>
#include <memory>

#include "base/Rect.h"
#include "display/Surface.h"
#include "display/SurfaceTextContext.h"
#include "platform/d3d/Device3D.h"

// Creation flags of CDirectDrawSurface::Initialize; the low bits stay in the
// descriptor's flags. Memory placement and content hints are accepted and
// have no effect: every surface lives in system memory and can be locked.
constexpr uint32_t DDSURFACE_TEXTURE = 0x1;
constexpr uint32_t DDSURFACE_SYSTEM_MEMORY = 0x2;
constexpr uint32_t DDSURFACE_VIDEO_MEMORY = 0x4;
constexpr uint32_t DDSURFACE_MANAGED = 0x10;
constexpr uint32_t DDSURFACE_ZBUFFER = 0x80;
constexpr uint32_t DDSURFACE_FULL_MIP_CHAIN = 0x100000;

// The palette entries a paletted surface carries: `width` entries of
// x8b8g8r8, one row, in a block of its own.
class CDirectDrawPalette : public CSurface {
 public:
  CDirectDrawPalette() = default;
  CDirectDrawPalette(const CDirectDrawPalette&) = delete;
  CDirectDrawPalette& operator=(const CDirectDrawPalette&) = delete;

  // 0, 2, 4, 16 or 256 entries; any other count throws, the count standing
  // in for the result code. Zero entries make an empty palette.
  void Initialize(unsigned count);
  void Release();

  void Lock(int) override {}
  void Unlock() override {}

 private:
  std::unique_ptr<uint32_t[]> m_entries;
};

// A surface whose pixels belong to the display layer: the window's back
// buffer, pictures, thumbnails, textures and font targets. Its memory (with
// every mip level) is a CMipmapSurface, owned, or adopted from the window.
class CDirectDrawSurface : public CSurface {
 public:
  CDirectDrawSurface() = default;
  explicit CDirectDrawSurface(CMipmapSurface* surface) { Initialize(surface); }
  CDirectDrawSurface(unsigned w, unsigned h, const CPixelFormat& pixelFormat, unsigned creationFlags) {
    Initialize(w, h, pixelFormat, creationFlags);
  }
  ~CDirectDrawSurface() override { Release(); }
  CDirectDrawSurface(const CDirectDrawSurface&) = delete;
  CDirectDrawSurface& operator=(const CDirectDrawSurface&) = delete;

  // Makes the surface; silent, leaving it empty (pitch 0), while no
  // DirectDraw object exists. A texture with the full-mip-chain flag gets one
  // level per bit of its smaller side. Throws when the memory cannot be had.
  // While a 3D device is selected a texture also gets the device's copy,
  // brought up to date at every unlock, as managed textures are (except
  // after locks for reading only, or of a smaller mip level).
  void Initialize(unsigned w, unsigned h, const CPixelFormat& pixelFormat, unsigned creationFlags);
  // Shows `surface` without owning it (flags 0, one level).
  void Initialize(CMipmapSurface* surface);
  // Unlocks a locked surface, frees what it owns and forgets the rest.
  void Release();

  void Lock(int level) override;
  void Unlock() override;
  // While the surface is locked for writing: the unlock brings only `rect`
  // (inclusive, cut to the surface) to the device's copy, for a writer
  // that changed no more than that.
  void LimitUploadTo(const CRect& rect);

  // A text device drawing into the surface, until ReleaseDC. One at a time.
  plat::CTextContext* GetDC();
  void ReleaseDC(plat::CTextContext* dc);

  bool IsCreated() const { return m_surface != nullptr; }
  // The device's copy of a texture; null for other surfaces.
  const plat::DeviceTexture* GetTexture() const { return m_texture.get(); }
  CDirectDrawPalette& Palette() { return m_palette; }

 private:
  std::unique_ptr<CMipmapSurface> m_owned;
  CMipmapSurface* m_surface = nullptr;
  uint32_t m_savedWidth = 0;
  uint32_t m_savedHeight = 0;
  bool m_uploadOnUnlock = true;
  CRect m_uploadRect;  // what the next unlock uploads
  CDirectDrawPalette m_palette;
  std::unique_ptr<CSurfaceTextContext> m_dc;
  std::unique_ptr<plat::DeviceTexture> m_texture;

  void UploadTexture(const CRect& rect);
  CRect WholeRect() const;
};

// Colour fills of the whole surface or of an inclusive rectangle, in the
// surface's own pixel value of the 0xAARRGGBB colour. Throw "Clear" on a
// surface never created.
void Clear(CDirectDrawSurface& surface, const unsigned* argb);
void Clear(CDirectDrawSurface& surface, const CRect& rect, const unsigned* argb);

// Copies the whole source (or a rectangle) onto the whole destination (or a
// rectangle), scaling by StretchSurface whether or not a surface is held
// locked. `bltFlags` is the callers' wait flag and has no effect. When no
// surface is locked a copy that cannot be made throws "Blit"; a locked one
// copies nothing instead.
void Blit(CDirectDrawSurface& destination, CDirectDrawSurface& source, unsigned bltFlags);
void Blit(CDirectDrawSurface& destination, const CRect& destinationRect, CDirectDrawSurface& source,
          const CRect& sourceRect, unsigned bltFlags);
