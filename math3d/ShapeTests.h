#pragma once

#include "math3d/3DVector.h"
#include "math3d/BoundingBox.h"
#include "math3d/OrientedBox.h"
#include "math3d/Plane.h"

// Yes/no tests: segments against boxes, points and spheres against convex
// regions bounded by planes, lines and segments against triangles.

bool SegmentIntersectsBox(const C3DVector& p0, const C3DVector& p1, const CBoundingBox& box);
// The box axes are taken as unit and mutually perpendicular.
bool SegmentIntersectsOrientedBox(const C3DVector& p0, const C3DVector& p1,
                                  const COrientedBox& box);

// A convex region is an ordered list of planes, inside on the side where
// normal . p - distance >= 0; each test stops at the first failing plane and
// an empty list answers true.
template <class PlaneList>
bool PointInsidePlanes(const C3DVector& p, const PlaneList& planes) {
  for (const CPlane& plane : planes) {
    if (!(plane.SignedDistance(p) >= 0.0f)) return false;
  }
  return true;
}

// The sphere lies wholly inside.
template <class PlaneList>
bool SphereInsidePlanes(const C3DVector& centre, float radius, const PlaneList& planes) {
  for (const CPlane& plane : planes) {
    if (!(plane.SignedDistance(centre) >= radius)) return false;
  }
  return true;
}

// The sphere is not wholly outside any plane.
template <class PlaneList>
bool SphereTouchesPlanes(const C3DVector& centre, float radius, const PlaneList& planes) {
  for (const CPlane& plane : planes) {
    if (!(plane.SignedDistance(centre) >= -radius)) return false;
  }
  return true;
}

// flags bit 1 accepts lines meeting the front face (running against the
// normal (q1 - q0) x (q2 - q0)), bit 2 the back face.
bool LineCrossesTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                         const C3DVector& q1, const C3DVector& q2, unsigned flags);
bool SegmentCrossesTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                            const C3DVector& q1, const C3DVector& q2, unsigned flags);
