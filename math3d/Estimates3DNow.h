#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// The estimates of the 3DNow! processors' reciprocal instructions, taken
// without their refinement steps. Their tables are not reproduced: each
// estimate is the exact result brought to the instruction's precision.

// 1 / value rounded to the nearest of 14 significant bits: relative error
// at most 2^-14, the instruction's accuracy. Cutting the low bits instead
// would double the error. Infinities and NaNs pass unchanged: rounding
// their mantissa would turn an infinity into a NaN.
inline float Reciprocal3DNow(float value) {
  const float exact = 1.0f / value;
  if (!std::isfinite(exact)) return exact;
  return std::bit_cast<float>((std::bit_cast<uint32_t>(exact) + 0x200u) & ~0x3FFu);
}

// 1 / sqrt(value) to 15 significant bits: relative error under 2^-14.
inline float InverseSqrt3DNow(float value) {
  return std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f / std::sqrt(value)) & ~0x1FFu);
}
