/*
 * Supplies the coefficient order and the scaling tables for encoder and decoder. Quantisers scales
 * a base table by quality; the decoder's tables then merge those steps with the inverse
 * transform's factors, so one multiplication does both.
 */
#include "video/IxTables.h"

#include <algorithm>
#include <cmath>

namespace ix {

// Maps coding position to row x 8 + column: position 2 is 8, row 1, column 0.
const std::array<uint8_t, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

const std::array<uint8_t, 64> kLumaBase = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

const std::array<uint8_t, 64> kChromaBase = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

const std::array<int32_t, 64>& AanFactors() {
  static const std::array<int32_t, 64> factors = [] {
    const double pi = std::acos(-1.0);
    auto s = [&](int k) { return k == 0 ? 1.0 : std::sqrt(2.0) * std::cos(k * pi / 16); };
    std::array<int32_t, 64> a{};
    for (int u = 0; u < 8; ++u) {
      // Fixed point with 14 fractional bits, so 16384 stands for 1.0.
      for (int v = 0; v < 8; ++v) a[u * 8 + v] = static_cast<int32_t>(std::lround(16384 * s(u) * s(v)));
    }
    return a;
  }();
  return factors;
}

std::array<int32_t, 64> Quantisers(const std::array<uint8_t, 64>& base, int quality) {
  const int q = std::clamp(quality, 1, 100);  // quality 0 scales like quality 1
  const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
  std::array<int32_t, 64> t{};
  // Adding 50 rounds to nearest. Base 16 gives 32 at quality 25; at quality 100 the scale is 0 and
  // every entry becomes 8.
  for (int p = 0; p < 64; ++p) t[p] = std::clamp((base[p] * scale + 50) / 100, 8, 255);
  return t;
}

namespace {

Dequantisers MakeDequantisers(const std::array<uint8_t, 64>& base, int quality) {
  const std::array<int32_t, 64> t = Quantisers(base, quality);
  Dequantisers d{};
  for (int k = 0; k < 64; ++k) {
    const int p = kZigzag[k];
    // Stored by coding position, as the block reader looks it up. Shifting by 13 leaves one
    // fractional bit: a DC step of 8 becomes 16.
    d.factor[k] = (t[p] * AanFactors()[p]) >> 13;
  }
  return d;
}

}  // namespace

QualityTables MakeQualityTables(int quality) {
  return {MakeDequantisers(kLumaBase, quality), MakeDequantisers(kChromaBase, quality)};
}

}  // namespace ix
