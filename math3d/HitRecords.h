#pragma once

#include <cstdint>

#include "math3d/3DVector.h"
#include "math3d/PointPair.h"

// Results of the geometric routines. A miss carries hit = false or code = 0
// together with a fallback point (as a rule the first input point).
struct CPointHit {
  C3DVector point;
  bool hit = false;
};

struct CPointCode {
  C3DVector point;
  uint32_t code = 0;
};

struct CPointPairHit {
  CPointPair points;
  bool hit = false;
};

struct CPointPairCode {
  CPointPair points;
  uint32_t code = 0;
};

struct CPenetration {
  float depth = 0.0f;
  bool overlap = false;
};
