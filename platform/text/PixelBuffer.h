#pragma once

#include <cstdint>

namespace plat {

// A locked block of pixels as the text layer sees it: no surface object, only
// where the bytes are and how a pixel is packed. The engine's surfaces describe
// themselves this way when they hand their pixels to the text layer.
struct PixelBuffer {
  void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitchBytes = 0;  // may be negative (bottom-up storage)
  int bitsPerPixel = 0;
  uint32_t redMask = 0;
  uint32_t greenMask = 0;
  uint32_t blueMask = 0;

  bool IsDrawable() const {
    return pixels != nullptr && width > 0 && height > 0 &&
           (bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32);
  }
};

// A coverage mask: one byte per pixel, 0 = untouched, 255 = full text colour.
// Every row, the last included, holds `pitch` readable bytes; a blend may read
// past `width` up to the pitch (and gives those bytes no weight), so masks
// padded to whole vectors blend fastest.
struct CoverageMask {
  const uint8_t* coverage = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// Blends `colorRef` (0x00BBGGRR) into `target` through `mask`, whose top-left
// pixel lands at (x, y): each channel moves from the pixel towards the colour
// by coverage / 255. Everything outside the buffer is clipped away; bits
// outside the three colour masks (alpha, padding) are kept.
void BlendCoverage(const PixelBuffer& target, int x, int y, const CoverageMask& mask,
                   uint32_t colorRef);

// The ways BlendCoverage can take: the portable one serves every format; the
// others serve the common 16- and 32-bit formats several pixels at a time,
// with the same output, the wide one only on processors with AVX2.
enum class BlendPath { Portable, Lanes, WideLanes };
// Whether this processor can take `path`.
bool CanBlendBy(BlendPath path);
// BlendCoverage by `path` where it serves the target's format, else by the
// portable path.
void BlendCoverageBy(BlendPath path, const PixelBuffer& target, int x, int y,
                     const CoverageMask& mask, uint32_t colorRef);

// Fills the rectangle (x, y, width, height) with `colorRef`, clipped to the buffer.
void FillSolid(const PixelBuffer& target, int x, int y, int width, int height,
               uint32_t colorRef);

}  // namespace plat
