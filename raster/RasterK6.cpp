#include "raster/RasterK6.h"

namespace raster_k6 {

// The ray factors advance by float additions from the span's first column;
// a column whose depth entry is empty holds nothing to shadow.
void ShadowSpan() {
  const raster_mmx::ShadowScanline line;
  const RasterStateRecord& s = line.s;
  const float(&m)[4][4] = line.m;
  const float first = static_cast<float>(s.spanXStart);
  float fp = s.shadowRowQ + m[1][0] * first;
  float fq = s.shadowRowS + m[1][2] * first;
  float fr = s.shadowRowT + m[1][3] * first;
  constexpr float kLargestBelow2To31 = static_cast<float>(raster_mmx::kLargestBelow2To31);
  for (int x = s.spanXStart; x < s.spanXEnd; ++x, fp += m[1][0], fq += m[1][2], fr += m[1][3]) {
    const int32_t entry = line.z[x];
    if (entry == 0) continue;
    const float w = kLargestBelow2To31 * (1.0f / static_cast<float>(entry));
    const float r = 1.0f / (w * fp + m[3][0]);
    const int32_t column = SaturatingTrunc((w * fq + m[3][2]) * r + s.shadowOffsetS);
    const int32_t row = SaturatingTrunc((w * fr + m[3][3]) * r + s.shadowOffsetT);
    line.Shade(x, column, row, SaturatingTrunc(32767.0f * r));
  }
}

}  // namespace raster_k6
