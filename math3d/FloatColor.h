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
  CFloatColor& operator+=(const CFloatColor& c) {
    r += c.r;
    g += c.g;
    b += c.b;
    a += c.a;
    return *this;
  }
  bool operator==(const CFloatColor&) const = default;
};
