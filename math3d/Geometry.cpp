/*
 * Solves closest-point, crossing and sweep queries in closed form, with small routines feeding
 * larger ones: the point-to-line projection serves the distance and sphere tests, and the
 * line-plane crossing serves the line-line and cylinder tests. The crossing and sweep routines
 * fill the point on a miss too, with the start of the line, so callers must look at the flag or
 * code before using it. Tests against a radius compare squared lengths and are strict, so exact
 * touching does not count. Line forms accept points outside the two given ends; segment forms
 * restrict them.
 */
#include "math3d/Geometry.h"

#include <cmath>

namespace {

float Cross2D(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// The triangle test shared by the segment and line forms.
CPointCode& TriangleCrossing(CPointCode& out, const C3DVector& S0, const C3DVector& S1,
                             const C3DVector& V0, const C3DVector& V1, const C3DVector& V2,
                             unsigned flags, bool bounded) {
  // The miss record is stored first, so each early return below leaves a complete answer.
  out = {S0, 0};
  const C3DVector d = S1 - S0;
  const C3DVector e1 = V1 - V0;
  const C3DVector e2 = V2 - V0;
  const C3DVector p = Cross(e2, d);
  const float det = DotProduct(p, e1);  // positive when d points along the normal
  // The accepted direction is also the reported one: with kCrossBoth a front hit ends as 1 | 8 = 9
  // and a back hit as 2 | 8 = 10. A direction missing from flags gives 0 and is rejected before
  // the division.
  const unsigned side = det > 0.0f ? (flags & kCrossFront) : (flags & kCrossBack);
  if (side == 0 || std::fabs(det) <= kSmallFloat) return out;
  const float inv = 1.0f / det;
  const C3DVector T = S0 - V0;
  // Weight of the crossing point along e1; b1 below is the weight along e2. The point is inside
  // when both are at least 0 and their sum is at most 1, so edges and corners count as hits.
  const float b2 = DotProduct(T, p) * inv;
  if (b2 < 0.0f || b2 > 1.0f) return out;
  // E1 x T (not T x E1): with p = E2 x d the determinant has the sign of
  // d . N, and this order keeps b1 and t positive for a crossing.
  const C3DVector q = Cross(e1, T);
  const float b1 = DotProduct(q, d) * inv;
  if (b1 < 0.0f || b1 + b2 > 1.0f) return out;
  const float t = DotProduct(q, e2) * inv;
  // t is 0 at S0 and 1 at S1. The line form skips this test and also accepts crossings behind S0
  // or past S1.
  if (bounded && (t < 0.0f || t > 1.0f)) return out;
  out = {S0 + d * t, side | kHitFace};
  return out;
}

// Steps shared by the swept sphere against a line and the line against a
// cylinder: the closest point q1 on the moving line, the unit normal m of the
// two candidate planes and the offset h along it. False when the lines stay
// farther apart than r, or when no plane normal exists (the motion runs
// parallel to the line: it never starts touching).
bool CylinderPlanes(const C3DVector& P0, const C3DVector& P1, const C3DVector& E0,
                    const C3DVector& E1, float r, C3DVector& q1, C3DVector& m, C3DVector& h) {
  CPointPair closest;
  ClosestPointsOfLines(closest, P0, P1, E0, E1);
  const C3DVector gap = closest.second - closest.first;
  const float a = gap.SquaredLength();
  if (a >= r * r) return false;
  const C3DVector E = E1 - E0;
  // Normally the gap is perpendicular to both lines, and crossing it with E gives a normal
  // perpendicular to the fixed line. When the lines practically meet, the gap has no usable
  // direction, so the part of the motion perpendicular to E is taken instead. For parallel lines
  // the closest points coincide, this second form is used, and it vanishes, which the next test
  // catches.
  const C3DVector normal = a > kSmallFloat ? Cross(E, gap) : Cross(E, Cross(E, P0 - P1));
  if (normal.SquaredLength() <= kSmallFloat * kSmallFloat) return false;
  q1 = closest.first;
  m = normal.Normalized();
  // Right triangle with hypotenuse r and the gap as one side: r = 5 and a gap of 3 give an offset
  // of 4. Where the moving line crosses the plane through q1 + h or q1 - h, it is exactly r from
  // the fixed line.
  h = m * std::sqrt(r * r - a);
  return true;
}

// Closest point of a segment, given by its start, unit direction and length,
// to P.
C3DVector ClampedProjection(const C3DVector& P, const C3DVector& start, const C3DVector& dir,
                            float length) {
  return start + dir * Clamp(DotProduct(P - start, dir), 0.0f, length);
}

// Segments parallel within float precision: fixed choices by how their
// projections on each other's axis lie.
CPointPair& ClosestPointsOfParallelSegments(CPointPair& out, const C3DVector& A0,
                                            const C3DVector& A1, const C3DVector& B0,
                                            const C3DVector& B1, const C3DVector& u,
                                            const C3DVector& v, float lenA, float lenB, float c) {
  // Direction sign: -1 when the segments run opposite ways. It lets a position on one axis be
  // converted to the other by adding or subtracting, without a new projection.
  const float g = c >= 0.0f ? 1.0f : -1.0f;
  const float a0 = DotProduct(A0 - B0, v);
  const float a1 = a0 + g * lenA;
  const float b0 = DotProduct(B0 - A0, u);
  const float b1 = b0 + g * lenB;
  // p0 and p1 are the other segment's ends measured on this axis. Both before the start choose the
  // start, both past the end choose the end, and a full cover chooses the middle. False means that
  // the position has to be derived from the other segment.
  auto settle = [](float p0, float p1, float length, float& value) {
    if (p0 <= 0.0f && p1 <= 0.0f) {
      value = 0.0f;
    } else if (p0 >= length && p1 >= length) {
      value = length;
    } else if ((p0 <= 0.0f && p1 >= length) || (p1 <= 0.0f && p0 >= length)) {
      value = length / 2.0f;
    } else {
      return false;
    }
    return true;
  };
  float s = 0.0f;
  float t = 0.0f;
  const bool tSet = settle(a0, a1, lenB, t);
  const bool sSet = settle(b0, b1, lenA, s);
  if (tSet && !sSet) {
    // B's parameter is fixed, so A takes the point opposite it.
    s = g * t + b0;
  } else if (!tSet) {
    if (!sSet) {
      // Partial overlap: the middle of the overlap on A.
      if (b0 > lenA) {
        s = (lenA + b1) / 2.0f;
      } else if (b0 >= 0.0f) {
        // With A of length 10 and B of length 10 starting at 4 in the same direction, b0 = 4 and
        // b1 = 14, so s = (10 + 4) / 2 = 7. The conversion below then gives t = 7 - 4 = 3, the
        // same place on B.
        s = b1 >= 0.0f ? (lenA + b0) / 2.0f : b0 / 2.0f;
      } else {
        s = b1 / 2.0f;
      }
    }
    t = g * s + a0;
  }
  // At or beyond a limit the end point itself is copied, so no rounding from u * s creeps in.
  out.first = s <= 0.0f ? A0 : (s >= lenA ? A1 : A0 + u * s);
  out.second = t <= 0.0f ? B0 : (t >= lenB ? B1 : B0 + v * t);
  return out;
}

}  // namespace

float* BarycentricCoordinates(float out[2], const C3DVector& P, const C3DVector& A,
                              const C3DVector& B, const C3DVector& C) {
  const C3DVector b = B - A;
  const C3DVector c = C - A;
  const C3DVector p = P - A;
  float bc = Cross2D(b.x, b.z, c.x, c.z);
  float bp = Cross2D(b.x, b.z, p.x, p.z);
  float pc = Cross2D(p.x, p.z, c.x, c.z);
  // A zero area means that the triangle is seen edge-on in this plane, so the next plane is tried.
  // All three products are redone together because their ratios only make sense within one plane;
  // a sign flip from the axis order cancels.
  if (bc == 0.0f) {
    bc = Cross2D(b.x, b.y, c.x, c.y);
    bp = Cross2D(b.x, b.y, p.x, p.y);
    pc = Cross2D(p.x, p.y, c.x, c.y);
    if (bc == 0.0f) {
      bc = Cross2D(b.z, b.y, c.z, c.y);
      bp = Cross2D(b.z, b.y, p.z, p.y);
      pc = Cross2D(p.z, p.y, c.z, c.y);
    }
  }
  // Crossing p = s b + t c with c removes t, and crossing b with p removes s. A's own weight is 1
  // - s - t.
  out[0] = pc / bc;
  out[1] = bp / bc;
  return out;
}

C3DVector& ClosestPointOnLine(C3DVector& out, const C3DVector& P, const C3DVector& A,
                              const C3DVector& B) {
  const C3DVector D = A - B;
  // D points from B to A, but it occurs twice in the product, so its sign cancels.
  out = A + D * (DotProduct(D, P - A) / DotProduct(D, D));
  return out;
}

C3DVector& ClosestPointOnLineDir(C3DVector& out, const C3DVector& O, const C3DVector& D,
                                 const C3DVector& P) {
  const float dd = DotProduct(D, D);
  // D need not be of unit length; a zero direction leaves only O as the answer.
  out = dd == 0.0f ? O : O + D * (DotProduct(D, P - O) / dd);
  return out;
}

C3DVector& ClosestPointOnSegment(C3DVector& out, const C3DVector& P, const C3DVector& A,
                                 const C3DVector& B) {
  const float len = (B - A).Length();
  if (len == 0.0f) {
    out = A;
    return out;
  }
  // With a unit direction, t is a distance from A, which is why it is limited to len and not to 1.
  const C3DVector u = (B - A) * (1.0f / len);
  float t = DotProduct(u, P - A);
  if (!(t >= 0.0f)) t = 0.0f;  // a NaN becomes 0 too
  if (t > len) t = len;
  out = A + u * t;
  return out;
}

C3DVector& ClosestPointOnPlane(C3DVector& out, const C3DVector& P, const C3DVector& n, float d) {
  const float nn = DotProduct(n, n);
  // Dividing by n . n allows a normal of any length: n = (0, 2, 0), d = 4 and P = (0, 5, 0) give a
  // factor of 6 / 4 = 1.5 and the point (0, 2, 0). A zero normal returns P unchanged.
  out = nn == 0.0f ? P : P - n * ((DotProduct(n, P) - d) / nn);
  return out;
}

float SquaredDistancePointLine(const C3DVector& P, const C3DVector& A, const C3DVector& B) {
  C3DVector q;
  return SquaredDistance(ClosestPointOnLine(q, P, A, B), P);
}

float DistancePointLine(const C3DVector& P, const C3DVector& A, const C3DVector& B) {
  return std::sqrt(SquaredDistancePointLine(P, A, B));
}

float SquaredDistancePointSegment(const C3DVector& P, const C3DVector& A, const C3DVector& B) {
  C3DVector q;
  return SquaredDistance(ClosestPointOnSegment(q, P, A, B), P);
}

float DistancePointSegment(const C3DVector& P, const C3DVector& A, const C3DVector& B) {
  return std::sqrt(SquaredDistancePointSegment(P, A, B));
}

bool LineNearPoint(const C3DVector& A, const C3DVector& B, const C3DVector& P, float r) {
  return SquaredDistancePointLine(P, A, B) < r * r;
}

bool SegmentNearPoint(const C3DVector& A, const C3DVector& B, const C3DVector& P, float r) {
  return SquaredDistancePointSegment(P, A, B) < r * r;
}

CPointPair& ClosestPointsOfLines(CPointPair& out, const C3DVector& a0, const C3DVector& a1,
                                 const C3DVector& b0, const C3DVector& b1) {
  const C3DVector u = a0 - a1;
  const C3DVector v = b0 - b1;
  const C3DVector n = Cross(u, v);
  if (DotProduct(n, n) <= kSmallFloat) {
    out = {a0, a0};
    return out;
  }
  CPointHit hit;
  // The plane through a0 with normal u x n contains the first line and the common perpendicular,
  // so the second line pierces it at its point closest to the first. The next line does the same
  // with the roles swapped. The shared hit record is copied out before it is reused.
  out.second = IntersectLinePlane(hit, b0, b1, Cross(u, n), a0).point;
  out.first = IntersectLinePlane(hit, a0, a1, Cross(v, n), b0).point;
  return out;
}

CPointPair& ClosestPointsOfSegments(CPointPair& out, const C3DVector& A0, const C3DVector& A1,
                                    const C3DVector& B0, const C3DVector& B1) {
  const float lenA = (A1 - A0).Length();
  const float lenB = (B1 - B0).Length();
  // A segment of length 0 is its point: no direction to divide by.
  if (lenA == 0.0f) {
    out.first = A0;
    ClosestPointOnSegment(out.second, A0, B0, B1);
    return out;
  }
  if (lenB == 0.0f) {
    ClosestPointOnSegment(out.first, B0, A0, A1);
    out.second = B0;
    return out;
  }
  const C3DVector u = (A1 - A0) * (1.0f / lenA);
  const C3DVector v = (B1 - B0) * (1.0f / lenB);
  const float c = DotProduct(u, v);
  const float denominator = 1.0f - c * c;
  // Exactly parallel directions would divide by 0: they take the parallel
  // choices, as |c| > 1 does.
  if (std::fabs(c) > 1.0f || denominator <= 0.0f) {
    return ClosestPointsOfParallelSegments(out, A0, A1, B0, B1, u, v, lenA, lenB, c);
  }
  const C3DVector W = B0 - A0;
  // Closest points of the two infinite lines, as distances from A0 and B0. They are the answer
  // only if both fall within their segments.
  const float s = DotProduct(W, u - v * c) / denominator;
  const float t = -DotProduct(W, v - u * c) / denominator;
  const bool sInside = s >= 0.0f && s <= lenA;
  const bool tInside = t >= 0.0f && t <= lenB;
  if (sInside && tInside) {
    out = {A0 + u * s, B0 + v * t};
    return out;
  }
  bool havePair = false;
  if (!sInside) {
    const C3DVector end = s < 0.0f ? A0 : A1;
    // Once A is held at its end, the earlier t no longer fits, so that end is projected onto B
    // afresh.
    out = {end, ClampedProjection(end, B0, v, lenB)};
    havePair = true;
  }
  if (!tInside) {
    const C3DVector end = t < 0.0f ? B0 : B1;
    const CPointPair candidate{ClampedProjection(end, A0, u, lenA), end};
    // When both parameters are outside, either end may give the shorter distance, so the two pairs
    // are compared. A tie keeps the pair found from A's end.
    if (!havePair || SquaredDistance(candidate.first, candidate.second) <
                         SquaredDistance(out.first, out.second)) {
      out = candidate;
    }
  }
  return out;
}

CPointHit& IntersectLinePlane(CPointHit& out, const C3DVector& A, const C3DVector& B,
                              const C3DVector& n, const C3DVector& Q) {
  const C3DVector D = A - B;
  const float nD = DotProduct(n, D);
  // Only an exact 0 counts as parallel here. The length of n does not matter, because it cancels
  // in the quotient.
  if (nD == 0.0f) {
    out = {A, false};
  } else {
    out = {A + D * (DotProduct(n, Q - A) / nD), true};
  }
  return out;
}

CPointHit& IntersectSegmentPlane(CPointHit& out, const C3DVector& A, const C3DVector& B,
                                 const C3DVector& n, const C3DVector& Q) {
  // The product is negative only when the ends lie strictly on opposite sides: 2 and -3 give -6
  // and go on, while 0 and -3 are a miss.
  if (DotProduct(n, B - Q) * DotProduct(n, A - Q) >= 0.0f) {
    out = {A, false};
    return out;
  }
  return IntersectLinePlane(out, A, B, n, Q);
}

CPointHit& IntersectLinePlaneDistance(CPointHit& out, const C3DVector& A, const C3DVector& B,
                                      const C3DVector& n, float d) {
  const float k = DotProduct(n, B - A);
  // k is the change of n . p over the whole stretch A to B, so it depends on the lengths of n and
  // B - A as well as on the angle.
  if (std::fabs(k) > 0.001f) {
    const float t = (d - DotProduct(n, A)) / k;
    out = {A + (B - A) * t, true};
  } else {
    out = {A, false};
  }
  return out;
}

CPointHit& IntersectSegmentPlaneDistance(CPointHit& out, const C3DVector& A, const C3DVector& B,
                                         const C3DVector& n, float d) {
  if ((DotProduct(n, A) - d) * (DotProduct(n, B) - d) >= 0.0f) {
    out = {A, false};
    return out;
  }
  // The parallel limit still applies after the side test: ends 0.0004 either side of the plane
  // give |k| = 0.0008, which is a miss.
  return IntersectLinePlaneDistance(out, A, B, n, d);
}

CPointCode& IntersectSegmentTriangle(CPointCode& out, const C3DVector& S0, const C3DVector& S1,
                                     const C3DVector& V0, const C3DVector& V1, const C3DVector& V2,
                                     unsigned flags) {
  return TriangleCrossing(out, S0, S1, V0, V1, V2, flags, true);
}

CPointCode& IntersectLineTriangle(CPointCode& out, const C3DVector& S0, const C3DVector& S1,
                                  const C3DVector& V0, const C3DVector& V1, const C3DVector& V2,
                                  unsigned flags) {
  return TriangleCrossing(out, S0, S1, V0, V1, V2, flags, false);
}

bool PointInSphere(const C3DVector& P, const C3DVector& C, float r) {
  return r * r - SquaredDistance(C, P) > 0.0f;
}

bool SpheresIntersect(const C3DVector& C1, float r1, const C3DVector& C2, float r2) {
  return (r1 + r2) * (r1 + r2) - SquaredDistance(C2, C1) > 0.0f;
}

CPenetration& SpherePenetration(CPenetration& out, const C3DVector& C1, float r1,
                                const C3DVector& C2, float r2) {
  // Positive depth is the overlap and negative depth the gap: radii 2 and 3 give 1 with centres 4
  // apart and -2 with centres 7 apart.
  out.depth = r1 + r2 - (C2 - C1).Length();
  out.overlap = out.depth > 0.0f;
  return out;
}

CPointPairHit& IntersectLineSphere(CPointPairHit& out, const C3DVector& A, const C3DVector& B,
                                   const C3DVector& C, float r) {
  C3DVector Q;
  ClosestPointOnLine(Q, C, A, B);
  const float h = SquaredDistance(Q, C);
  if (h >= r * r) {
    out = {{A, A}, false};
    return out;
  }
  const C3DVector u = (B - A).Normalized();
  // Half the chord: r = 5 and a squared distance of 9 give 4 either way from Q. A tangent line has
  // already been turned away above.
  const float k = std::sqrt(r * r - h);
  out = {{Q + u * k, Q - u * k}, true};
  return out;
}

CPointHit& SweepSphereToPoint(CPointHit& out, const C3DVector& A, const C3DVector& B,
                              const C3DVector& V, float r) {
  C3DVector Q;
  ClosestPointOnLine(Q, V, A, B);
  const float h = SquaredDistance(Q, V);
  if (r * r <= h) {
    out = {A, false};
    return out;
  }
  // Stepping back from the closest point gives the first of the two contacts. It may lie behind A
  // or past B, so a caller with a limited motion must check the range.
  out = {Q - (B - A).Normalized() * std::sqrt(r * r - h), true};
  return out;
}

CPointHit& SweepSphereToLine(CPointHit& out, const C3DVector& P0, const C3DVector& P1,
                             const C3DVector& E0, const C3DVector& E1, float r) {
  C3DVector q1, m, h;
  if (!CylinderPlanes(P0, P1, E0, E1, r, q1, m, h)) {
    out = {P0, false};
    return out;
  }
  // Picks the plane on P0's side, which is the one the centre reaches first when it approaches.
  // Since m is perpendicular to the fixed line, any point of that line would serve in place of E1.
  const C3DVector Q = DotProduct(P0 - E1, m) > 0.0f ? q1 + h : q1 - h;
  IntersectLinePlane(out, P0, P1, m, Q);
  // CylinderPlanes has already decided that there is contact, so the plane routine is used here
  // just for the position.
  out.hit = true;
  return out;
}

CPointPairHit& IntersectLineCylinder(CPointPairHit& out, const C3DVector& A, const C3DVector& B,
                                     const C3DVector& C, const C3DVector& D, float r) {
  C3DVector q1, m, h;
  if (!CylinderPlanes(A, B, C, D, r, q1, m, h)) {
    out = {{A, A}, false};
    return out;
  }
  CPointHit first, second;
  IntersectLinePlane(first, A, B, m, q1 + h);
  IntersectLinePlane(second, A, B, m, q1 - h);
  // The order follows the direction of m, not the travel from A to B, so the first point is not
  // necessarily the nearer one to A.
  out = {{first.point, second.point}, true};
  return out;
}
