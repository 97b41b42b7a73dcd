#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// The estimates of the 3DNow! processors' reciprocal instructions, taken
// without their refinement steps. Their tables are not reproduced: each
// estimate is the exact result cut to the instruction's precision, which
// keeps it within one unit of its last bit of the exact value.

// 1 / value to 14 significant bits.
inline float Reciprocal3DNow(float value) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f / value) & ~0x3FFu);
}

// 1 / sqrt(value) to 15 significant bits.
inline float InverseSqrt3DNow(float value) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f / std::sqrt(value)) & ~0x1FFu);
}
