#pragma once

#include <climits>
#include <cstdint>

#include "raster/RasterMmx.h"

// The routines of the K6-3D rows: the set-up, walker and pixel loop of the
// MMX family with single-precision arithmetic in the caller's rounding, an
// exact reciprocal where the processor had its estimate, and conversions
// that saturate. Perspective spans correct every 32 pixels from the span's
// first pixel on and end on a partial block of their own.

namespace raster_k6 {

// Truncation into a signed 32-bit integer that saturates at either end;
// NaN gives 0x80000000.
inline int32_t SaturatingTrunc(float value) {
  if (value >= 2147483648.0f) return INT32_MAX;
  if (!(value >= -2147483648.0f)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

struct K6Arithmetic {
  using Real = float;
  struct Rounding {};
  static int32_t Trunc(float value) { return SaturatingTrunc(value); }
  static float DepthScale(float q) { return q * 2147483648.0f; }
  // Perspective rows add the step to the first lane with saturation,
  // linear rows keep the low 16 bits of the sum.
  static int32_t SecondLight(int32_t first, int32_t step, bool perspective) {
    if (!perspective) return first + step;
    return raster_mmx::Saturate16(static_cast<int16_t>(first) + static_cast<int16_t>(step));
  }
};

inline uint32_t Packed(float coordinate) { return static_cast<uint32_t>(SaturatingTrunc(coordinate)) << 6; }

// The step of a full block: the 32nd of the truncated difference, floored.
inline uint32_t BlockStep(float from, float to) { return static_cast<uint32_t>(SaturatingTrunc(to - from) >> 5) << 6; }

template <uint32_t Flags, uint32_t Dest>
void PerspectiveSpan() {
  const RasterStateRecord& s = RasterState;
  const RasterEdge& edge = *s.spanEdge;
  const float d = raster_mmx::FirstPixelOffset<K6Arithmetic>();
  raster_mmx::Pixels<Flags, Dest> pixels;
  raster_mmx::StartPixels<Flags, Dest, K6Arithmetic>(pixels, d);
  float q = edge.depth + d * s.dzdx;
  float a = edge.u + d * s.dudx;
  float b = edge.v + d * s.dvdx;
  float r = 1.0f / q;
  float u = a * r, v = b * r;
  int x = s.spanXStart;
  int left = s.spanXEnd - s.spanXStart;
  for (; left >= 32; left -= 32, x += 32) {
    q += s.dzdx32;
    a += s.dudx32;
    b += s.dvdx32;
    r = 1.0f / q;
    const float nextU = a * r, nextV = b * r;
    pixels.Run(x, 32, Packed(u), Packed(v), BlockStep(u, nextU), BlockStep(v, nextV));
    u = nextU;
    v = nextV;
  }
  if (left == 0) return;
  // The rest ends exactly on its last pixel.
  uint32_t du = 0, dv = 0;
  if (left > 1) {
    const float h = raster_mmx::RunOffset(left);
    const float re = 1.0f / (q + h * s.dzdx);
    const float reciprocal = raster_mmx::RunReciprocal(left);
    du = Packed(((a + h * s.dudx) * re - u) * reciprocal);
    dv = Packed(((b + h * s.dvdx) * re - v) * reciprocal);
  }
  pixels.Run(x, left, Packed(u), Packed(v), du, dv);
}

void ShadowSpan();

}  // namespace raster_k6

// The span routine of a K6-3D row with these feature flags (without
// RASTER_LINEAR_TWIN) and destination bits.
template <uint32_t Flags, uint32_t Dest>
void RasterK6Span() {
  using raster_k6::K6Arithmetic;
  if constexpr ((Flags & RASTER_SHADOW) != 0) {
    raster_k6::ShadowSpan();
  } else if constexpr ((Flags & RASTER_TEXTURE) != 0 && HasDepthInterpolation(Flags)) {
    raster_k6::PerspectiveSpan<Flags, Dest>();
  } else if constexpr ((Flags & RASTER_TEXTURE) != 0) {
    raster_mmx::LinearSpan<Flags, Dest, K6Arithmetic>();
  } else {
    raster_mmx::DepthOnlySpan<Flags, K6Arithmetic>();
  }
}

template <uint32_t SetupFlags>
void RasterK6Setup() {
  raster_mmx::TriangleSetup<SetupFlags, raster_k6::K6Arithmetic>();
}
template <uint32_t SetupFlags>
void RasterK6Walker() {
  raster_mmx::EdgeWalker<SetupFlags, raster_k6::K6Arithmetic>();
}
