#pragma once

#include <cmath>

#include "math3d/3DVector.h"

// Box around centre with unit axes and half-lengths along them; radius bounds
// it (the sphere through its corners where the engine builds it) and serves
// quick rejections.
struct COrientedBox {
  C3DVector centre;
  float radius = 0.0f;
  C3DVector axis[3];
  float extent[3] = {0.0f, 0.0f, 0.0f};

  COrientedBox() = default;
  COrientedBox(const C3DVector& c, const C3DVector& axis0, const C3DVector& axis1,
               const C3DVector& axis2, float extent0, float extent1, float extent2)
      : centre(c),
        radius(CornerRadius(extent0, extent1, extent2)),
        axis{axis0, axis1, axis2},
        extent{extent0, extent1, extent2} {}

  bool operator==(const COrientedBox&) const = default;

  static float CornerRadius(float e0, float e1, float e2) {
    return std::sqrt(e0 * e0 + e1 * e1 + e2 * e2);
  }
};
