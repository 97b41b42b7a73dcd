#pragma once

#include "math3d/3DVector.h"

// The points p with normal . p = distance.
struct CPlane {
  C3DVector normal;
  float distance = 0.0f;

  bool operator==(const CPlane&) const = default;
  float SignedDistance(const C3DVector& p) const { return DotProduct(normal, p) - distance; }
};
