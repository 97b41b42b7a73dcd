#pragma once

#include "math3d/3DVector.h"

// Two points: closest points of two primitives, entry and exit, a segment.
struct CPointPair {
  C3DVector first;
  C3DVector second;
};
