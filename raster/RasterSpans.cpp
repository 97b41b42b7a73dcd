#include "raster/RasterSpans.h"

namespace raster_span {

// Darkens the pixels whose point, seen from the light through the shadow
// matrix, lies behind the depth texture's nearest surface. The depth comes
// from the 32-bit z surface an earlier pass wrote.
void ShadowSpan() {
  const RasterStateRecord& s = RasterState;
  const float(&m)[4][4] = s.shadowMatrix;
  const uint16_t* depthTexels = static_cast<const uint16_t*>(s.texturePixels);
  const uint32_t* z = reinterpret_cast<const uint32_t*>(s.zRow);
  uint16_t* dest = reinterpret_cast<uint16_t*>(s.destRow);
  const uint16_t shadowColour = static_cast<uint16_t>(s.flatColorValue);
  const float x0 = static_cast<float>(s.spanXStart);
  float q0 = x0 * m[1][0] + s.shadowRowQ;
  float s0 = x0 * m[1][2] + s.shadowRowS;
  float t0 = x0 * m[1][3] + s.shadowRowT;
  for (int x = s.spanXStart; x < s.spanXEnd; ++x, q0 += m[1][0], s0 += m[1][2], t0 += m[1][3]) {
    const float w = 1.0f / (static_cast<float>(z[x]) * (1.0f / kTwo31));
    const float q = q0 * w + m[3][0];
    const float sl = s0 * w + m[3][2];
    if (!(s.shadowMinS * q < sl && s.shadowMaxS * q > sl)) continue;
    const float tl = t0 * w + m[3][3];
    if (!(s.shadowMinT * q < tl && s.shadowMaxT * q > tl)) continue;
    const int32_t column = RasterTruncInt(sl / q + s.shadowOffsetS);
    const int32_t row = RasterTruncInt(tl / q + s.shadowOffsetT);
    // The bounds test should already keep the texel inside the depth
    // texture; float error at its border must not read outside it.
    if (column < 0 || row < 0 || column >= s.textureWidth || row >= s.textureHeight) continue;
    const uint16_t d = depthTexels[row * s.texturePitch + column];
    if (d != 0 && RasterTruncInt(static_cast<float>(d) - 32767.0f / q) > s.shadowBias) dest[x] = shadowColour;
  }
}

}  // namespace raster_span
