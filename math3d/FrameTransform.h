#pragma once

#include "math3d/3DVector.h"
#include "math3d/Matrix3x3.h"

class CFrame3D;

// The relative transform between two nodes, for code that carries many points
// from one node's space into another's: a point p of `from` is
// translation + rotation p in `to`.
class CFrameTransform {
 public:
  // What to compute: kRotationOnly fills the rotation; kFull fills the
  // translation, the scaled rotation and the scale; other values give the
  // identity.
  static constexpr int kRotationOnly = 2;
  static constexpr int kFull = 7;

  C3DVector translation;
  CMatrix3x3 rotation;  // already multiplied by the relative scale
  float scale = 1.0f;

  CFrameTransform() = default;
  CFrameTransform(const CFrame3D* to, const CFrame3D* from, int parts);

  C3DVector Apply(const C3DVector& p) const { return rotation.Transform(p) + translation; }
};
