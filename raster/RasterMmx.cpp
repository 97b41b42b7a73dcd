#include "raster/RasterMmx.h"

#include <xmmintrin.h>

#include <array>

namespace raster_mmx {

TriangleEdges edges;

namespace {

const std::array<float, 65> kRunReciprocals = [] {
  std::array<float, 65> table{};
  for (int n = 2; n <= 64; ++n) table[n] = static_cast<float>(1.0 / (n - 1));
  return table;
}();

constexpr double kLargestBelow2To31 = 2147483520.0;

// What both shadow spans share: the inputs of the scanline and the test of
// one pixel against the map.
struct ShadowScanline {
  const RasterStateRecord& s = RasterState;
  const float (&m)[4][4] = RasterState.shadowMatrix;
  const uint8_t* map = static_cast<const uint8_t*>(RasterState.texturePixels);
  const int32_t* z = reinterpret_cast<const int32_t*>(RasterState.zRow);
  uint16_t* dest = reinterpret_cast<uint16_t*>(RasterState.destRow);
  const uint16_t colour = static_cast<uint16_t>(RasterState.flatColorValue);

  // The map texel at the projected position against the point's own light
  // depth. Columns and rows outside the map (negative, too large, or no
  // number at all, which converts to 0x80000000) leave the pixel alone.
  void Shade(int x, int32_t column, int32_t row, int32_t pointDepth) const {
    if ((static_cast<uint32_t>(column) & s.textureWidthMaskNot) != 0) return;
    if ((static_cast<uint32_t>(row) & s.textureHeightMaskNot) != 0) return;
    uint16_t occluder;
    std::memcpy(&occluder, map + (static_cast<std::ptrdiff_t>(row) << s.textureRowShift) + 2 * column, 2);
    if (occluder - pointDepth > s.shadowBias) dest[x] = colour;
  }
};

}  // namespace

float RunReciprocal(int n) { return kRunReciprocals[static_cast<size_t>(n)]; }

// The ray factors are evaluated at the integer column and scanline, and
// every division is exact.
void ShadowSpan() {
  const ShadowScanline line;
  const RasterStateRecord& s = line.s;
  const float(&m)[4][4] = line.m;
  const double c0 = s.spanXStart;
  double fd = s.shadowRowQ + c0 * m[1][0];
  double fs = s.shadowRowS + c0 * m[1][2];
  double ft = s.shadowRowT + c0 * m[1][3];
  for (int x = s.spanXStart; x < s.spanXEnd; ++x, fd += m[1][0], fs += m[1][2], ft += m[1][3]) {
    const double w = kLargestBelow2To31 / line.z[x];
    const double r = 1.0 / (m[3][0] + fd * w);
    const int32_t column = Trunc32((m[3][2] + fs * w) * r + s.shadowOffsetS);
    const int32_t row = Trunc32((m[3][3] + ft * w) * r + s.shadowOffsetT);
    line.Shade(x, column, row, Trunc32(32767.0 * r));
  }
}

// The same test in single precision with the processor's approximate
// reciprocals (about 12 bits), as the Pentium III row does it.
void ShadowSpanSse() {
  const ShadowScanline line;
  const RasterStateRecord& s = line.s;
  const float(&m)[4][4] = line.m;
  const __m128 step = _mm_setr_ps(m[1][0], 0.0f, m[1][2], m[1][3]);
  const __m128 offset = _mm_setr_ps(m[3][0], 0.0f, m[3][2], m[3][3]);
  const __m128 mapOffset = _mm_setr_ps(0.0f, 0.0f, s.shadowOffsetS, s.shadowOffsetT);
  __m128 factors = _mm_add_ps(_mm_setr_ps(s.shadowRowQ, 0.0f, s.shadowRowS, s.shadowRowT),
                              _mm_mul_ps(_mm_set1_ps(static_cast<float>(s.spanXStart)), step));
  for (int x = s.spanXStart; x < s.spanXEnd; ++x, factors = _mm_add_ps(factors, step)) {
    const __m128 w = _mm_mul_ps(_mm_set1_ps(static_cast<float>(kLargestBelow2To31)),
                                _mm_rcp_ps(_mm_set1_ps(static_cast<float>(line.z[x]))));
    const __m128 point = _mm_add_ps(offset, _mm_mul_ps(factors, w));
    const __m128 r = _mm_rcp_ps(_mm_shuffle_ps(point, point, 0));
    alignas(16) float projected[4];
    _mm_store_ps(projected, _mm_add_ps(_mm_mul_ps(point, r), mapOffset));
    const int32_t column = _mm_cvttss_si32(_mm_set_ss(projected[2]));
    const int32_t row = _mm_cvttss_si32(_mm_set_ss(projected[3]));
    const int32_t depth = _mm_cvttss_si32(_mm_mul_ss(_mm_set_ss(32767.0f), r));
    line.Shade(x, column, row, depth);
  }
}

}  // namespace raster_mmx
