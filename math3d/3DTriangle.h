#pragma once

#include "math3d/3DVector.h"

// origin + s edge0 + t edge1 with s, t >= 0 and s + t <= 1; for corners
// q0 q1 q2: {q0, q1 - q0, q2 - q0}.
struct C3DTriangle {
  C3DVector origin;
  C3DVector edge0;
  C3DVector edge1;
};
