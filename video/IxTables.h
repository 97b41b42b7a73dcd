#pragma once

#include <array>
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

// Dequantisation factors of one frame, zigzag order.
struct Dequantisers {
  std::array<int32_t, 64> factor;
};

struct QualityTables {
  Dequantisers luma;
  Dequantisers chroma;  // Cb and Cr share it
};

QualityTables MakeQualityTables(int quality);

// Colour conversion terms for chroma indices -256..511; indices outside are
// clamped as the tables they replace were. Inline, so that the conversion
// loop over a row of pixels stays vector code. The quotients are taken as
// single-float products with a reciprocal a little above the true one, so
// that exact multiples do not round down; over the clamped indices the
// truncated product is the integer quotient (a test goes through them all).
// Unlike an integer division this is a few vector instructions.
inline int32_t ClampChroma(int32_t c) { return c < -256 ? -256 : c > 511 ? 511 : c; }
inline int32_t TruncatedProduct(int32_t value, float factor) {
  return static_cast<int32_t>(static_cast<float>(value) * factor);
}
constexpr float kTenth = 0.1f + 1.0f / (1 << 20), kThird = 1.0f / 3 + 1.0f / (1 << 20);
inline int32_t ChromaRedTerm(int32_t v) { return TruncatedProduct(16 * ClampChroma(v) + 8, kTenth); }  // (16 v + 8) / 10
inline int32_t ChromaThirdTerm(int32_t u) { return TruncatedProduct(ClampChroma(u), kThird); }         // u / 3

}  // namespace ix
