/*
 * Holds a colour as four floats and converts it to and from the packed byte form. Arithmetic
 * covers alpha too and does not clamp, so values may leave 0..1 until they are packed.
 */
#pragma once

#include "math3d/Color.h"

class CFloatColor {
 public:
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr CFloatColor() = default;
  constexpr CFloatColor(float cr, float cg, float cb, float ca) : r(cr), g(cg), b(cb), a(ca) {}
  // Channels 0..1, each channel times 1/255.
  explicit CFloatColor(CColor c)
      : CFloatColor(CFloatColor(static_cast<float>(c.Red()), static_cast<float>(c.Green()),
                                static_cast<float>(c.Blue()), static_cast<float>(c.Alpha())) *
                    (1.0f / 255.0f)) {}

  CFloatColor operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  CFloatColor operator+(const CFloatColor& c) const { return {r + c.r, g + c.g, b + c.b, a + c.a}; }
  CFloatColor operator-(const CFloatColor& c) const { return {r - c.r, g - c.g, b - c.b, a - c.a}; }
  CFloatColor& operator+=(const CFloatColor& c) {
    r += c.r;
    g += c.g;
    b += c.b;
    a += c.a;
    return *this;
  }
  bool operator==(const CFloatColor&) const = default;
};

namespace colordetail {
inline unsigned PackChannel(float channel) {
  const float scaled = channel * 255.0f;
  // Tested before the cast, because converting an out-of-range float to unsigned is undefined.
  // Values outside the open range, NaN included, pack as 255; inside it the fraction is dropped,
  // so 0.5 becomes 127.
  if (!(scaled > -1.0f && scaled < 256.0f)) return 255;
  return scaled > 0.0f ? static_cast<unsigned>(scaled) : 0u;
}
}  // namespace colordetail

// Alpha takes the top byte: (1, 0, 0, 1) packs as 0xFFFF0000.
inline CColor::CColor(const CFloatColor& c)
    : value(colordetail::PackChannel(c.a) << 24 | colordetail::PackChannel(c.r) << 16 |
            colordetail::PackChannel(c.g) << 8 | colordetail::PackChannel(c.b)) {}
