#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>

// Fixed tables of the IX picture codec, shared by the decoder and our encoder.
namespace ix {

// Zigzag index k (0-63) to natural position 8 x row + column.
extern const std::array<uint8_t, 64> kZigzag;

// The baseline luma and chroma quantisation tables, natural order.
extern const std::array<uint8_t, 64> kLumaBase;
extern const std::array<uint8_t, 64> kChromaBase;

// Factors of the scaled inverse transform in 14-bit fixed point, natural order.
const std::array<int32_t, 64>& AanFactors();

// The quantiser of each natural position for a quality, before the transform
// factors: the base table scaled by the quality, kept within 8..255.
std::array<int32_t, 64> Quantisers(const std::array<uint8_t, 64>& base, int quality);

// Dequantisation factors of one frame, zigzag order, with their negations so
// that a value of -1 needs no multiplication.
struct Dequantisers {
  std::array<int32_t, 64> factor;
  std::array<int32_t, 64> negated;
};

struct QualityTables {
  Dequantisers luma;
  Dequantisers chroma;  // Cb and Cr share it
};

QualityTables MakeQualityTables(int quality);

// Colour conversion terms for chroma indices -256..511; indices outside are
// clamped so a hostile stream never reads past the tables. They are inline
// and divide by multiplying (exact over the clamped range, signs restored
// for truncation toward zero): the colour conversion runs them twice per
// pixel and vectorises only so.
inline constexpr int32_t kChromaLow = -256, kChromaHigh = 511;
// (16 v + 8) / 10, truncated toward zero
inline int32_t ChromaRedTerm(int32_t v) {
  const int32_t x = 16 * std::clamp(v, kChromaLow, kChromaHigh) + 8;
  const int32_t tenth = (std::abs(x) * 52429) >> 19;
  return x < 0 ? -tenth : tenth;
}
// u / 3, truncated toward zero
inline int32_t ChromaThirdTerm(int32_t u) {
  const int32_t x = std::clamp(u, kChromaLow, kChromaHigh);
  const int32_t third = (std::abs(x) * 21846) >> 16;
  return x < 0 ? -third : third;
}

}  // namespace ix
