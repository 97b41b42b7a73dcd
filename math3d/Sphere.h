/*
 * Plain sphere data: a centre and a radius that starts at zero.
 */
#pragma once

#include "math3d/3DVector.h"

struct CSphere {
  C3DVector centre;
  float radius = 0.0f;
};
