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
// clamped as the tables they replace were. Inline, so that the conversion
// loop over a row of pixels stays vector code. The divisions go through
// single floats, which hold every numerator here exactly and divide with
// correct rounding, so the truncated quotient is the integer one; unlike an
// integer division they are single vector instructions.
inline int32_t ClampChroma(int32_t c) { return c < -256 ? -256 : c > 511 ? 511 : c; }
inline int32_t TruncatedQuotient(int32_t numerator, float divisor) {
  return static_cast<int32_t>(static_cast<float>(numerator) / divisor);
}
inline int32_t ChromaRedTerm(int32_t v) { return TruncatedQuotient(16 * ClampChroma(v) + 8, 10.0f); }  // (16 v + 8) / 10
inline int32_t ChromaThirdTerm(int32_t u) { return TruncatedQuotient(ClampChroma(u), 3.0f); }          // u / 3

}  // namespace ix
