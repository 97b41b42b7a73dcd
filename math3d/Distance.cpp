/*
 * Finds closest points by minimising a squared distance that is quadratic in the parameters. The
 * six linear pairs share DistanceLinear, which chooses between a zero-length case, a convex solve
 * and a parallel rule passed in by the wrapper. The point-triangle routine builds the same kind of
 * quadratic from two edges and sorts its unconstrained minimiser by region. The segment-triangle
 * routine solves a 3x3 system, then offers edges or segment ends to the other routines and keeps
 * the nearest.
 */
#include "math3d/Distance.h"

#include <cmath>
#include <initializer_list>

namespace {

// Below this |a c - b^2| two components count as parallel.
constexpr float kParallelDet = 1e-5f;

// Any value is allowed on a line, zero and up on a ray, 0 to 1 on a segment. Directions need not
// be unit length, so 1 is the segment's far end.
enum class Kind { kLine, kRay, kSegment };

// Q(s, t) = a s^2 + 2 b s t + c t^2 + 2 d s + 2 e t + f, the squared distance
// between the points of parameters s and t.
struct CQuadratic {
  // For two linear components b and e carry a minus sign, so b < 0 means the directions broadly
  // agree. For a point and a triangle, b is the plain product of the two edges.
  float a, b, c, d, e, f;

  float Value(float s, float t) const {
    return s * (a * s + b * t + 2.0f * d) + t * (b * s + c * t + 2.0f * e) + f;
  }
  // The absolute value absorbs a slightly negative sum from rounding.
  float Distance(float s, float t) const { return std::sqrt(std::fabs(Value(s, t))); }
};

CQuadratic LinearQuadratic(const C3DLine& first, const C3DLine& second) {
  const C3DVector delta = first.origin - second.origin;
  return {DotProduct(first.direction, first.direction),
          -DotProduct(first.direction, second.direction),
          DotProduct(second.direction, second.direction),
          DotProduct(first.direction, delta),
          -DotProduct(second.direction, delta),
          DotProduct(delta, delta)};
}

float ClampTo(Kind kind, float p) {
  if (kind == Kind::kLine) return p;
  // The negated test sends a NaN parameter to 0 as well.
  if (!(p > 0.0f)) return 0.0f;
  return kind == Kind::kSegment && p > 1.0f ? 1.0f : p;
}

// Is the parameter numerator / det inside the domain, tested without dividing.
bool InDomain(Kind kind, float numerator, float det) {
  if (kind == Kind::kLine) return true;
  if (numerator < 0.0f) return false;
  // det is positive here, so numerator <= det means the same as parameter <= 1.
  return kind == Kind::kRay || numerator <= det;
}

// The one-dimensional minimiser of one parameter with the other fixed. A zero
// direction (a point) has parameter 0.
float BestS(const CQuadratic& q, float t, Kind kind) {
  return q.a > 0.0f ? ClampTo(kind, -(q.b * t + q.d) / q.a) : 0.0f;
}
float BestT(const CQuadratic& q, float s, Kind kind) {
  return q.c > 0.0f ? ClampTo(kind, -(q.b * s + q.e) / q.c) : 0.0f;
}

// Not parallel, so Q is strictly convex: its minimiser over the domain is the
// unconstrained one when inside, else the best of the boundary edges.
void MinimiseConvex(const CQuadratic& q, float det, Kind ks, Kind kt, float& s, float& t) {
  // Cramer's rule on a s + b t = -d and b s + c t = -e, with the division by det put off until
  // both parameters are known to be in their domains.
  const float sn = q.b * q.e - q.c * q.d;
  const float tn = q.b * q.d - q.a * q.e;
  if (InDomain(ks, sn, det) && InDomain(kt, tn, det)) {
    s = sn / det;
    t = tn / det;
    return;
  }
  float best = INFINITY;
  auto consider = [&](float cs, float ct) {
    const float value = q.Value(cs, ct);
    if (value < best) {
      best = value;
      s = cs;
      t = ct;
    }
  };
  // Only a bounded side has an edge to try, with the other parameter optimised along it. On a tie
  // the earlier edge stays. Two lines never get here, since InDomain accepts every value for them.
  if (ks != Kind::kLine) consider(0.0f, BestT(q, 0.0f, kt));
  if (ks == Kind::kSegment) consider(1.0f, BestT(q, 1.0f, kt));
  if (kt != Kind::kLine) consider(BestS(q, 0.0f, ks), 0.0f);
  if (kt == Kind::kSegment) consider(BestS(q, 1.0f, ks), 1.0f);
}

using ParallelRule = void (*)(const CQuadratic& q, float& s, float& t);

// t can be pinned to 0, which lies in every domain, because the first component is a line in all
// callers and s can follow without a clamp.
void ParallelFromLine(const CQuadratic& q, float& s, float& t) {
  s = -q.d / q.a;
  t = 0.0f;
}

// d is positive when the first origin lies ahead of the second along the first direction. Rays
// that agree overlap from the origin further ahead, so that origin is projected onto the other
// ray.
void ParallelRays(const CQuadratic& q, float& s, float& t) {
  if (q.b <= 0.0f) {  // same direction
    if (q.d >= 0.0f) {
      s = 0.0f;
      t = -q.e / q.c;
    } else {
      s = -q.d / q.a;
      t = 0.0f;
    }
  } else {
    t = 0.0f;
    s = q.d >= 0.0f ? 0.0f : -q.d / q.a;
  }
}

// Tries the segment end furthest along the ray: if that end is behind the ray's origin, so is the
// rest. With a = 1, b = -3 and d = -2, t = 1 gives s = 5.
void ParallelRaySegment(const CQuadratic& q, float& s, float& t) {
  if (q.b <= 0.0f) {
    t = 1.0f;
    s = q.b + q.d >= 0.0f ? 0.0f : -(q.b + q.d) / q.a;
  } else {
    t = 0.0f;
    s = q.d >= 0.0f ? 0.0f : -q.d / q.a;
  }
}

// Measured in the first segment's parameter, the second starts at -d / a and ends at -(b + d) / a.
// The branches compare that start with 0 and 1.
void ParallelSegments(const CQuadratic& q, float& s, float& t) {
  if (q.b > 0.0f) {  // opposite directions
    if (q.d >= 0.0f) {
      s = 0.0f;
      t = 0.0f;
    } else if (-q.d > q.a) {
      s = 1.0f;
      // The second segment starts past the first one's end and runs back. With a = 1, b = 4 and d
      // = -3 it starts at 3, and t = 2 / 4 = 0.5 brings it to 1.
      t = q.b <= -(q.a + q.d) ? 1.0f : -(q.a + q.d) / q.b;
    } else {
      s = -q.d / q.a;
      t = 0.0f;
    }
  } else {
    if (q.d <= -q.a) {
      s = 1.0f;
      t = 0.0f;
    } else if (q.d > 0.0f) {
      s = 0.0f;
      t = q.d < -q.b ? -q.d / q.b : 1.0f;
    } else {
      s = -q.d / q.a;
      t = 0.0f;
    }
  }
}

float DistanceLinear(const C3DLine& first, const C3DLine& second, Kind ks, Kind kt,
                     ParallelRule parallel, float* sOut, float* tOut) {
  const CQuadratic q = LinearQuadratic(first, second);
  float s = 0.0f;
  float t = 0.0f;
  if (q.a == 0.0f || q.c == 0.0f) {
    // A zero direction is a point: no parallel rule can divide by it.
    if (q.a == 0.0f) {
      t = BestT(q, 0.0f, kt);
    } else {
      s = BestS(q, 0.0f, ks);
    }
  } else if (const float det = std::fabs(q.a * q.c - q.b * q.b); det >= kParallelDet) {
    MinimiseConvex(q, det, ks, kt, s, t);
  } else {
    parallel(q, s, t);
  }
  *sOut = s;
  *tOut = t;
  return q.Distance(s, t);
}

// Point-triangle parameters by the seven regions of the (s, t) plane.
void PointTriangleParams(const CQuadratic& q, float& s, float& t) {
  const float a = q.a, b = q.b, c = q.c, d = q.d, e = q.e;
  const float det = std::fabs(a * c - b * b);
  // sn and tn are the unconstrained minimiser times det, so their signs and the test sn + tn <=
  // det pick the region before anything is divided.
  const float sn = b * e - c * d;
  const float tn = b * d - a * e;
  const float m = a - 2.0f * b + c;
  auto onEdge0 = [&] {  // t = 0
    t = 0.0f;
    s = d >= 0.0f ? 0.0f : (-d >= a ? 1.0f : -d / a);
  };
  auto onEdge1 = [&] {  // s = 0
    s = 0.0f;
    t = e >= 0.0f ? 0.0f : (-e >= c ? 1.0f : -e / c);
  };
  if (sn + tn <= det) {
    if (sn >= 0.0f && tn >= 0.0f) {
      s = sn / det;
      t = tn / det;
    } else if (sn >= 0.0f) {
      onEdge0();
    } else if (tn >= 0.0f) {
      onEdge1();
    } else if (d < 0.0f) {
      // Beyond the corner (0, 0). With d < 0, Q still falls as s grows from 0, so the minimum is
      // on the t = 0 edge.
      onEdge0();
    } else {
      onEdge1();
    }
  } else if (sn < 0.0f) {
    // Beyond the corner (0, 1). If Q falls from there towards (1, 0) the minimum is on the third
    // edge, otherwise on s = 0.
    if (c + e > b + d) {
      const float n = (c + e) - (b + d);
      s = n >= m ? 1.0f : n / m;
      t = 1.0f - s;
    } else {
      s = 0.0f;
      t = c + e <= 0.0f ? 1.0f : (e >= 0.0f ? 0.0f : -e / c);
    }
  } else if (tn < 0.0f) {
    if (a + d > b + e) {
      const float n = (a + d) - (b + e);
      t = n >= m ? 1.0f : n / m;
      s = 1.0f - t;
    } else {
      t = 0.0f;
      s = a + d <= 0.0f ? 1.0f : (d >= 0.0f ? 0.0f : -d / a);
    }
  } else {
    // For a triangle at the origin with unit edges along x and y, the point (2, 2, 0) gives d = e
    // = -2, n = 1, m = 2 and so s = t = 0.5.
    const float n = c + e - b - d;
    if (n <= 0.0f) {
      s = 0.0f;
      t = 1.0f;
    } else if (n >= m) {
      s = 1.0f;
      t = 0.0f;
    } else {
      s = n / m;
      t = 1.0f - s;
    }
  }
}

// A triangle with parallel edges has no interior: the best of its edges.
void DegenerateTriangleParams(const CQuadratic& q, float& s, float& t) {
  // An edge of zero length yields 0 instead of a division by zero.
  auto ratio = [](float n, float m) { return m > 0.0f ? Clamp(n / m, 0.0f, 1.0f) : 0.0f; };
  const float r2 = ratio((q.c + q.e) - (q.b + q.d), q.a - 2.0f * q.b + q.c);
  const float candidates[3][2] = {
      {ratio(-q.d, q.a), 0.0f}, {0.0f, ratio(-q.e, q.c)}, {1.0f - r2, r2}};
  float best = INFINITY;
  for (const auto& candidate : candidates) {
    const float value = q.Value(candidate[0], candidate[1]);
    if (value < best) {
      best = value;
      s = candidate[0];
      t = candidate[1];
    }
  }
}

// Best-so-far of the segment-triangle sub-problems; a later candidate wins
// only when strictly nearer.
struct CSegmentTriangleBest {
  float distance = INFINITY;
  float u = 0.0f, s = 0.0f, t = 0.0f;

  void Offer(float candidate, float cu, float cs, float ct) {
    if (candidate < distance) {
      distance = candidate;
      u = cu;
      s = cs;
      t = ct;
    }
  }
};

enum Candidate { kEdge0, kEdge1, kEdge2, kStart, kEnd };

void OfferCandidate(CSegmentTriangleBest& best, Candidate which, const C3DLine& segment,
                    const C3DTriangle& tri) {
  float u = 0.0f, r = 0.0f, s = 0.0f, t = 0.0f;
  switch (which) {
    case kEdge0: {
      const float dist = DistanceSegmentSegment(segment, {tri.origin, tri.edge0}, &u, &r);
      best.Offer(dist, u, r, 0.0f);
      break;
    }
    case kEdge1: {
      const float dist = DistanceSegmentSegment(segment, {tri.origin, tri.edge1}, &u, &r);
      best.Offer(dist, u, 0.0f, r);
      break;
    }
    case kEdge2: {
      const float dist = DistanceSegmentSegment(
          segment, {tri.origin + tri.edge0, tri.edge1 - tri.edge0}, &u, &r);
      // r runs from the end of edge0 to the end of edge1, so r = 0.25 means s = 0.75 and t = 0.25.
      best.Offer(dist, u, 1.0f - r, r);
      break;
    }
    case kStart: {
      const float dist = DistancePointTriangle(segment.origin, tri, &s, &t);
      best.Offer(dist, 0.0f, s, t);
      break;
    }
    case kEnd: {
      const float dist = DistancePointTriangle(segment.origin + segment.direction, tri, &s, &t);
      best.Offer(dist, 1.0f, s, t);
      break;
    }
  }
}

}  // namespace

float DistanceLineLine(const C3DLine& first, const C3DLine& second, float* s, float* t) {
  return DistanceLinear(first, second, Kind::kLine, Kind::kLine, ParallelFromLine, s, t);
}

float DistanceLineRay(const C3DLine& line, const C3DLine& ray, float* s, float* t) {
  return DistanceLinear(line, ray, Kind::kLine, Kind::kRay, ParallelFromLine, s, t);
}

float DistanceLineSegment(const C3DLine& line, const C3DLine& segment, float* s, float* t) {
  return DistanceLinear(line, segment, Kind::kLine, Kind::kSegment, ParallelFromLine, s, t);
}

float DistanceRayRay(const C3DLine& first, const C3DLine& second, float* s, float* t) {
  return DistanceLinear(first, second, Kind::kRay, Kind::kRay, ParallelRays, s, t);
}

float DistanceRaySegment(const C3DLine& ray, const C3DLine& segment, float* s, float* t) {
  return DistanceLinear(ray, segment, Kind::kRay, Kind::kSegment, ParallelRaySegment, s, t);
}

float DistanceSegmentSegment(const C3DLine& first, const C3DLine& second, float* s, float* t) {
  return DistanceLinear(first, second, Kind::kSegment, Kind::kSegment, ParallelSegments, s, t);
}

float DistancePointTriangle(const C3DVector& point, const C3DTriangle& triangle, float* sOut,
                            float* tOut) {
  const C3DVector kdiff = triangle.origin - point;
  const CQuadratic q{DotProduct(triangle.edge0, triangle.edge0),
                     DotProduct(triangle.edge0, triangle.edge1),
                     DotProduct(triangle.edge1, triangle.edge1),
                     DotProduct(triangle.edge0, kdiff),
                     DotProduct(triangle.edge1, kdiff),
                     DotProduct(kdiff, kdiff)};
  float s = 0.0f;
  float t = 0.0f;
  if (q.a * q.c - q.b * q.b == 0.0f) {
    DegenerateTriangleParams(q, s, t);
  } else {
    PointTriangleParams(q, s, t);
  }
  *sOut = s;
  *tOut = t;
  return q.Distance(s, t);
}

float DistanceSegmentTriangle(const C3DLine& segment, const C3DTriangle& tri, float* segmentParam,
                              float* sOut, float* tOut) {
  const C3DVector& M = segment.direction;
  const C3DVector& E0 = tri.edge0;
  const C3DVector& E1 = tri.edge1;
  const C3DVector kdiff = tri.origin - segment.origin;
  // Q(u, s, t) is the squared length of segment point minus triangle point: A is its symmetric
  // matrix, B its linear part and C the cofactors of A.
  const float A00 = DotProduct(M, M), A01 = -DotProduct(M, E0), A02 = -DotProduct(M, E1);
  const float A11 = DotProduct(E0, E0), A12 = DotProduct(E0, E1), A22 = DotProduct(E1, E1);
  const float B0 = -DotProduct(kdiff, M), B1 = DotProduct(kdiff, E0), B2 = DotProduct(kdiff, E1);
  const float C00 = A11 * A22 - A12 * A12, C01 = A12 * A02 - A22 * A01,
              C02 = A12 * A01 - A11 * A02, C11 = A00 * A22 - A02 * A02,
              C12 = A02 * A01 - A00 * A12, C22 = A00 * A11 - A01 * A01;
  // Equals the squared triple product of M, E0 and E1, so it vanishes when the segment is parallel
  // to the plane or either shape is degenerate.
  const float det = A00 * C00 + A01 * C01 + A02 * C02;

  CSegmentTriangleBest best;
  auto offer = [&](std::initializer_list<Candidate> candidates) {
    for (Candidate which : candidates) OfferCandidate(best, which, segment, tri);
  };
  if (std::fabs(det) < kParallelDet) {
    offer({kEdge0, kEdge1, kEdge2, kStart, kEnd});
  } else {
    const float R0 = -B0 / det, R1 = -B1 / det, R2 = -B2 / det;
    // Solves A x = -B through the cofactors: the point where the segment's line crosses the
    // triangle's plane.
    const float u = R0 * C00 + R1 * C01 + R2 * C02;
    const float s = R0 * C01 + R1 * C11 + R2 * C12;
    const float t = R0 * C02 + R1 * C12 + R2 * C22;
    const bool inside = u >= 0.0f && u <= 1.0f;
    const Candidate endPoint = u > 1.0f ? kEnd : kStart;
    if (s + t <= 1.0f) {
      if (s >= 0.0f && t >= 0.0f) {
        if (inside) {
          const float q = u * (A00 * u + A01 * s + A02 * t + 2.0f * B0) +
                          s * (A01 * u + A11 * s + A12 * t + 2.0f * B1) +
                          t * (A02 * u + A12 * s + A22 * t + 2.0f * B2) + DotProduct(kdiff, kdiff);
          best = {std::sqrt(std::fabs(q)), u, s, t};
        } else {
          offer({endPoint});
        }
      } else if (s >= 0.0f) {
        // A negative t puts the crossing beyond edge0, a negative s beyond edge1, and s + t > 1
        // beyond the third edge. Where two of these hold, both edges are tried.
        offer({kEdge0});
      } else if (t >= 0.0f) {
        offer({kEdge1});
      } else {
        offer({kEdge1, kEdge0});
      }
    } else if (s < 0.0f) {
      offer({kEdge1, kEdge2});
    } else if (t < 0.0f) {
      offer({kEdge0, kEdge2});
    } else {
      offer({kEdge2});
    }
    // A segment that stops short of the plane can be nearest with its end over the triangle's
    // interior, which the edge candidates do not cover.
    if (!inside && !(s + t <= 1.0f && s >= 0.0f && t >= 0.0f)) offer({endPoint});
  }
  *segmentParam = best.u;
  *sOut = best.s;
  *tOut = best.t;
  return best.distance;
}

CPointPair ClosestPointsSegmentTriangle(const C3DVector& a, const C3DVector& b,
                                        const C3DVector& q0, const C3DVector& q1,
                                        const C3DVector& q2) {
  // The parameters are fractions of these differences, so u = 1 gives b, s = 1 gives q1 and t = 1
  // gives q2.
  const C3DLine segment{a, b - a};
  const C3DTriangle triangle{q0, q1 - q0, q2 - q0};
  float u = 0.0f, s = 0.0f, t = 0.0f;
  DistanceSegmentTriangle(segment, triangle, &u, &s, &t);
  return {a + segment.direction * u, q0 + triangle.edge0 * s + triangle.edge1 * t};
}
