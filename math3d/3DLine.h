#pragma once

#include "math3d/3DVector.h"

// origin + p direction, read as a line (any p), a ray (p >= 0) or a segment
// (0 <= p <= 1, direction = end - start); the direction is not normalised.
struct C3DLine {
  C3DVector origin;
  C3DVector direction;
};
