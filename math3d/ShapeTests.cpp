/*
 * Answers yes or no, without giving a hit point, for segments against boxes and for lines or
 * segments against a triangle. The box tests look for an axis on which the projections of segment
 * and box stay apart, and return false at the first one found. The two triangle tests share one
 * routine and differ only in whether the crossing must lie between the end points.
 */
#include "math3d/ShapeTests.h"

#include <cmath>

namespace {

bool CrossesTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                     const C3DVector& q1, const C3DVector& q2, unsigned flags, bool bounded) {
  const C3DVector e1 = q1 - q0;
  const C3DVector e2 = q2 - q0;
  const C3DVector dir = p1 - p0;
  const C3DVector pv = Cross(dir, e2);
  const float det = DotProduct(pv, e1);  // positive: meets the front face
  // A front hit needs bit 1 and a back hit bit 2, so flags of 3 take both.
  if ((flags & (det > 0.0f ? 1u : 2u)) == 0) return false;
  // Drops lines nearly parallel to the triangle before the division; the negated comparison drops
  // a NaN determinant too.
  if (!(std::fabs(det) > kSmallFloat)) return false;
  const float inv = 1.0f / det;
  const C3DVector tv = p0 - q0;
  const float u = DotProduct(tv, pv) * inv;
  if (u < 0.0f || u > 1.0f) return false;
  const C3DVector qv = Cross(tv, e1);
  const float v = DotProduct(qv, dir) * inv;
  if (v < 0.0f || u + v > 1.0f) return false;
  if (bounded) {
    // t places the crossing along the segment, 0 at p0 and 1 at p1, with both ends included.
    const float t = DotProduct(e2, qv) * inv;
    if (t < 0.0f || t > 1.0f) return false;
  }
  return true;
}

// Outcode bits of one axis: below min, above max.
unsigned AxisCode(float value, float lo, float hi) {
  return (value < lo ? 1u : 0u) | (value > hi ? 2u : 0u);
}

}  // namespace

bool SegmentIntersectsBox(const C3DVector& p0, const C3DVector& p1, const CBoundingBox& box) {
  unsigned any = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const unsigned c0 = AxisCode(p0[axis], box.min[axis], box.max[axis]);
    const unsigned c1 = AxisCode(p1[axis], box.min[axis], box.max[axis]);
    // Both ends beyond the same side rule out a hit; ends beyond opposite sides, codes 1 and 2,
    // give 0 and need the tests below.
    if (c0 & c1) return false;
    any |= c0 | c1;
  }
  if (any == 0) return true;
  // Separating axes on doubled quantities, so nothing is halved.
  const C3DVector m = (p0 + p1) - (box.min + box.max);
  const C3DVector d = p1 - p0;
  const C3DVector e = box.max - box.min;
  using std::fabs;
  if (fabs(m.y * d.z - m.z * d.y) > fabs(e.y * d.z) + fabs(e.z * d.y)) return false;
  if (fabs(m.x * d.z - m.z * d.x) > fabs(e.z * d.x) + fabs(e.x * d.z)) return false;
  // With a box of 0..10 on each axis and a segment from (-6, 5, 5) to (5, 16, 5), m is (-11, 11,
  // 0) and d is (11, 11, 0): 242 > 220, so it misses the corner.
  if (fabs(m.y * d.x - m.x * d.y) > fabs(e.y * d.x) + fabs(e.x * d.y)) return false;
  if (fabs(DotProduct(m, d)) >
      fabs(e.x * d.x) + fabs(e.y * d.y) + fabs(e.z * d.z) + fabs(DotProduct(d, d))) {
    return false;
  }
  return true;
}

bool SegmentIntersectsOrientedBox(const C3DVector& p0, const C3DVector& p1,
                                  const COrientedBox& box) {
  using std::fabs;
  const C3DVector d = p1 - p0;
  const C3DVector m = (p0 + p1) - box.centre * 2.0f;
  // Full box sizes match the doubled m and the whole segment d, which keeps both sides of each
  // comparison on one scale.
  const C3DVector A[3] = {box.axis[0] * (2.0f * box.extent[0]), box.axis[1] * (2.0f * box.extent[1]),
                          box.axis[2] * (2.0f * box.extent[2])};
  for (const C3DVector& a : A) {
    if (fabs(DotProduct(m, a)) > fabs(DotProduct(a, a)) + fabs(DotProduct(a, d))) return false;
  }
  if (fabs(DotProduct(m, d)) > fabs(DotProduct(d, d)) + fabs(DotProduct(A[0], d)) +
                                   fabs(DotProduct(A[1], d)) + fabs(DotProduct(A[2], d))) {
    return false;
  }
  for (const C3DVector& a : A) {
    const C3DVector n = Cross(a, d);
    if (fabs(DotProduct(m, n)) > fabs(DotProduct(A[0], n)) + fabs(DotProduct(A[1], n)) +
                                     fabs(DotProduct(A[2], n)) + fabs(DotProduct(d, n))) {
      return false;
    }
  }
  return true;
}

bool LineCrossesTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                         const C3DVector& q1, const C3DVector& q2, unsigned flags) {
  return CrossesTriangle(p0, p1, q0, q1, q2, flags, false);
}

bool SegmentCrossesTriangle(const C3DVector& p0, const C3DVector& p1, const C3DVector& q0,
                            const C3DVector& q1, const C3DVector& q2, unsigned flags) {
  return CrossesTriangle(p0, p1, q0, q1, q2, flags, true);
}
