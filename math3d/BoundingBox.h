#pragma once

#include "math3d/3DVector.h"

// Axis-aligned box; the default value is the empty box, ready to accumulate.
struct CBoundingBox {
  C3DVector min{kFloatMax, kFloatMax, kFloatMax};
  C3DVector max{-kFloatMax, -kFloatMax, -kFloatMax};

  // Strictly smaller replaces the min, strictly greater the max.
  void Add(const C3DVector& p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
  }
};
