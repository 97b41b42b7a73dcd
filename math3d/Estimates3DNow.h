#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// The estimates of the 3DNow! processors' reciprocal instructions, taken
// without their refinement steps. Their tables are not reproduced: each
// estimate is the exact result cut to the instruction's precision, which
// keeps it nearer zero than the exact value by less than one unit of its
// last bit.

// 1 / value to 14 significant bits: relative error under 2^-13.
inline float Reciprocal3DNow(float value) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f / value) & ~0x3FFu);
}

// 1 / sqrt(value) to 15 significant bits: relative error under 2^-14.
inline float InverseSqrt3DNow(float value) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f / std::sqrt(value)) & ~0x1FFu);
}
