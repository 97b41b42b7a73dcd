/*
 * Checks the distance routines for lines, rays, segments and triangles against slow reference
 * searches and against cases small enough to work out by hand. The references nest TernaryMin once
 * per free parameter, so they need no closed formula for the closest points. The linear tests walk
 * kLinearRoutines, which pairs a routine with the parameter ranges of its two inputs; the same
 * ranges bound the reference search and the returned parameters. Most checks also rebuild the
 * closest points from those parameters and measure between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "math3d/Distance.h"
#include "tests/math3d/MathExpect.h"

namespace {

// Reference minimisers in double precision by ternary search: the distance
// minimised over the inner parameter is still convex in the outer one.
double TernaryMin(double lo, double hi, const std::function<double(double)>& f,
                  int iterations = 60) {
  // Each pass keeps two thirds of the interval, so 60 passes shrink a width of 20000 to about
  // 5e-7. On a tie the minimum of a convex f lies between m1 and m2, so either outer third may go.
  for (int i = 0; i < iterations; ++i) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    if (f(m1) < f(m2)) {
      hi = m2;
    } else {
      lo = m1;
    }
  }
  // The result is the smallest value of f, not where it is reached, which lets one search serve as
  // the f of another.
  return f((lo + hi) / 2);
}

struct CDomain {
  double lo, hi;
};
// The search needs finite ends, so lines and rays are cut at 10000. A closest point farther out
// would give too large a reference and also break the range checks on s and t.
constexpr double kWide = 1e4;
constexpr CDomain kLine{-kWide, kWide}, kRay{0, kWide}, kSegment{0, 1};

double PointAt(const C3DLine& l, double p, int axis) {
  return l.origin[axis] + p * l.direction[axis];
}

// Minimises the squared distance and takes the root once at the end, which gives the same minimum.
// Each search calls its function 121 times, so one reference costs 121 * 121 = 14641 evaluations.
double ReferenceLinear(const C3DLine& a, CDomain da, const C3DLine& b, CDomain db) {
  auto squared = [&](double s, double t) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
      const double d = PointAt(a, s, k) - PointAt(b, t, k);
      sum += d * d;
    }
    return sum;
  };
  return std::sqrt(TernaryMin(da.lo, da.hi, [&](double s) {
    return TernaryMin(db.lo, db.hi, [&](double t) { return squared(s, t); });
  }));
}

using LinearRoutine = float (*)(const C3DLine&, const C3DLine&, float*, float*);

struct CLinearCase {
  const char* name;
  LinearRoutine routine;
  CDomain first, second;
};

const CLinearCase kLinearRoutines[] = {
    {"LineLine", DistanceLineLine, kLine, kLine},
    {"LineRay", DistanceLineRay, kLine, kRay},
    {"LineSegment", DistanceLineSegment, kLine, kSegment},
    {"RayRay", DistanceRayRay, kRay, kRay},
    {"RaySegment", DistanceRaySegment, kRay, kSegment},
    {"SegmentSegment", DistanceSegmentSegment, kSegment, kSegment},
};

float Between(const C3DLine& a, float s, const C3DLine& b, float t) {
  return ((a.origin + a.direction * s) - (b.origin + b.direction * t)).Length();
}

TEST(DistanceLinear, MatchesBruteForceOnRandomInputs) {
  CTestRandom random(31);
  for (const CLinearCase& routine : kLinearRoutines) {
    for (int i = 0; i < 150; ++i) {
      const C3DLine a{random.Vector(5), random.Vector(3)};
      const C3DLine b{random.Vector(5), random.Vector(3)};
      // Starting from NAN makes a parameter that the routine leaves unwritten fail the range
      // checks below, since >= and <= are false for NAN.
      float s = NAN, t = NAN;
      const float distance = routine.routine(a, b, &s, &t);
      EXPECT_NEAR(distance, ReferenceLinear(a, routine.first, b, routine.second), 2e-3f)
          << routine.name << " " << i;
      EXPECT_GE(s, routine.first.lo) << routine.name;
      EXPECT_LE(s, routine.first.hi) << routine.name;
      EXPECT_GE(t, routine.second.lo) << routine.name;
      EXPECT_LE(t, routine.second.hi) << routine.name;
      EXPECT_NEAR(distance, Between(a, s, b, t), 1e-3f) << routine.name;
    }
  }
}

TEST(DistanceLinear, ParallelAndDegenerateInputs) {
  const C3DLine x{{0, 0, 0}, {1, 0, 0}};
  struct Case {
    const char* why;
    C3DLine second;
  };
  // The expected distance depends on the domains, so the rows carry none. In the first row two
  // lines are 1 apart, while two segments are nearest at (1, 0, 0) and (3, 1, 0), sqrt(5) apart.
  const Case cases[] = {
      {"parallel, same way, beyond", {{3, 1, 0}, {1, 0, 0}}},
      {"parallel, same way, behind", {{-3, 1, 0}, {1, 0, 0}}},
      {"parallel, same way, behind and longer", {{-3, 1, 0}, {4, 0, 0}}},
      {"parallel, opposite way, beyond", {{3, 1, 0}, {-1, 0, 0}}},
      {"parallel, opposite way, before", {{-2, 1, 0}, {-1, 0, 0}}},
      {"parallel, overlapping", {{0.5f, 2, 0}, {2, 0, 0}}},
      {"zero-length second", {{0.5f, 2, 0}, {0, 0, 0}}},
      {"zero-length second, beyond", {{-3, 4, 0}, {0, 0, 0}}},
  };
  for (const CLinearCase& routine : kLinearRoutines) {
    for (const Case& c : cases) {
      float s = NAN, t = NAN;
      const float distance = routine.routine(x, c.second, &s, &t);
      EXPECT_TRUE(std::isfinite(s) && std::isfinite(t)) << routine.name << ": " << c.why;
      EXPECT_NEAR(distance, ReferenceLinear(x, routine.first, c.second, routine.second), 1e-3f)
          << routine.name << ": " << c.why;
      EXPECT_NEAR(distance, Between(x, s, c.second, t), 1e-4f) << routine.name << ": " << c.why;
    }
    float s = NAN, t = NAN;
    // With both directions zero, any s and t give distance 0; the routines are held to exactly 0
    // for both.
    const C3DLine point{{1, 1, 1}, {}};
    EXPECT_NEAR(routine.routine(point, point, &s, &t), 0.0f, 1e-6f) << routine.name;
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(t, 0.0f);
  }
}

TEST(DistanceLinear, NamedCases) {
  float s, t;
  // Skew segments with interior closest points: the common perpendicular.
  EXPECT_FLOAT_EQ(DistanceSegmentSegment({{-1, 0, 0}, {2, 0, 0}}, {{0, -1, 2}, {0, 2, 0}}, &s, &t),
                  2.0f);
  EXPECT_FLOAT_EQ(s, 0.5f);
  EXPECT_FLOAT_EQ(t, 0.5f);
  // Parallel, same direction, the second wholly beyond the first's end.
  DistanceSegmentSegment({{0, 0, 0}, {1, 0, 0}}, {{3, 1, 0}, {1, 0, 0}}, &s, &t);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(t, 0.0f);
  // Unconstrained minimiser beyond the segment's end (t = 1.5): its end
  // and the ray point nearest to it.
  const float d = DistanceRaySegment({{0, 0, 0}, {1, 0, 0}}, {{2, 1, -3}, {0, 0, 2}}, &s, &t);
  // With t cut back to 1 the segment's point is (2, 1, -1), the nearest ray point is (2, 0, 0),
  // and the gap (0, 1, -1) has length sqrt(2).
  EXPECT_EQ(t, 1.0f);
  EXPECT_FLOAT_EQ(s, 2.0f);
  EXPECT_FLOAT_EQ(d, std::sqrt(2.0f));
}

double ReferencePointTriangle(const C3DVector& p, const C3DTriangle& tri) {
  auto squared = [&](double s, double t) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
      const double d = tri.origin[k] + s * tri.edge0[k] + t * tri.edge1[k] - p[k];
      sum += d * d;
    }
    return sum;
  };
  return std::sqrt(TernaryMin(
      0, 1,
      [&](double s) {
        // The upper end 1 - s keeps the pair inside the triangle, s + t <= 1. Forty passes narrow
        // a unit range to about 9e-8.
        return TernaryMin(
            0, 1 - s, [&](double t) { return squared(s, t); }, 40);
      },
      40));
}

TEST(DistancePointTriangle, MatchesBruteForceAndNamedCases) {
  CTestRandom random(41);
  for (int i = 0; i < 300; ++i) {
    const C3DTriangle tri{random.Vector(3), random.Vector(3), random.Vector(3)};
    const C3DVector p = random.Vector(5);
    float s, t;
    const float distance = DistancePointTriangle(p, tri, &s, &t);
    EXPECT_NEAR(distance, ReferencePointTriangle(p, tri), 1e-3f) << i;
    EXPECT_GE(s, 0.0f);
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(s + t, 1.0f + 1e-6f);
  }
  const C3DTriangle tri{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  float s, t;
  // Feet inside the triangle: s runs along the first edge, t along the second.
  struct Foot {
    C3DVector point;
    float s, t;
  };
  // The edges are 2 long, so (0.2, 1.4) gives s = 0.1 and t = 0.7; the unequal pairs would expose
  // swapped parameters. The negative z shows that the distance carries no sign.
  const Foot feet[] = {{{0.5f, 0.5f, 3}, 0.25f, 0.25f}, {{1, 0.2f, 3}, 0.5f, 0.1f}, {{0.2f, 1.4f, -3}, 0.1f, 0.7f}};
  for (const Foot& foot : feet) {
    EXPECT_FLOAT_EQ(DistancePointTriangle(foot.point, tri, &s, &t), 3.0f);
    EXPECT_FLOAT_EQ(s, foot.s);
    EXPECT_FLOAT_EQ(t, foot.t);
  }
  struct Vertex {
    C3DVector beyond;
    float s, t;
  };
  const Vertex vertices[] = {{{-1, -1, 1}, 0, 0}, {{4, -1, 0}, 1, 0}, {{-1, 4, 0}, 0, 1}};
  for (const Vertex& v : vertices) {
    DistancePointTriangle(v.beyond, tri, &s, &t);
    EXPECT_EQ(s, v.s);
    EXPECT_EQ(t, v.t);
  }
  // A triangle with parallel edges is a segment.
  EXPECT_NEAR(DistancePointTriangle({1, 1, 0}, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, &s, &t), 1.0f,
              1e-6f);
}

TEST(DistanceSegmentTriangle, MatchesBruteForce) {
  CTestRandom random(43);
  for (int i = 0; i < 40; ++i) {
    const C3DTriangle tri{random.Vector(3), random.Vector(3), random.Vector(3)};
    const C3DLine segment{random.Vector(4), random.Vector(4)};
    float u, s, t;
    const float distance = DistanceSegmentTriangle(segment, tri, &u, &s, &t);
    const double reference = TernaryMin(
        0, 1,
        [&](double pu) {
          // The distance to a convex set stays convex along a straight segment, so a third nested
          // search is valid.
          const C3DVector p = segment.origin + segment.direction * static_cast<float>(pu);
          return ReferencePointTriangle(p, tri);
        },
        40);
    EXPECT_NEAR(distance, reference, 2e-3f) << i;
    const C3DVector onSegment = segment.origin + segment.direction * u;
    const C3DVector onTriangle = tri.origin + tri.edge0 * s + tri.edge1 * t;
    EXPECT_NEAR((onSegment - onTriangle).Length(), distance, 1e-3f) << i;
  }
}

// The in-plane segment runs along x + y = 6, parallel to the triangle's long edge x + y = 2. All
// of it is 4 / sqrt(2) = sqrt(8) away, so only the distance is checked there.
TEST(DistanceSegmentTriangle, NamedCases) {
  const C3DTriangle tri{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  float u, s, t;
  // Crossing the interior.
  EXPECT_NEAR(DistanceSegmentTriangle({{0.5f, 0.5f, -1}, {0, 0, 4}}, tri, &u, &s, &t), 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(u, 0.25f);
  EXPECT_FLOAT_EQ(s, 0.25f);
  EXPECT_FLOAT_EQ(t, 0.25f);
  // Lying in the triangle's plane, outside it.
  EXPECT_NEAR(DistanceSegmentTriangle({{3, 3, 0}, {1, -1, 0}}, tri, &u, &s, &t), std::sqrt(8.0f),
              1e-5f);
  // A zero-length segment is a point.
  EXPECT_NEAR(DistanceSegmentTriangle({{0.5f, 0.5f, 2}, {}}, tri, &u, &s, &t), 2.0f, 1e-6f);

  // Segments ending above the triangle: the nearest points are the end and
  // its foot, off the triangle's diagonal too.
  for (const C3DVector& foot : {C3DVector(0.5f, 0.5f, 0), C3DVector(1.2f, 0.3f, 0), C3DVector(0.1f, 1.5f, 0)}) {
    const C3DVector end = foot + C3DVector(0, 0, 1);
    const CPointPair pair =
        ClosestPointsSegmentTriangle(foot + C3DVector(0, 0, 5), end, {0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    EXPECT_TRUE(VectorNear(pair.first, end)) << foot.x << "," << foot.y;
    EXPECT_TRUE(VectorNear(pair.second, foot)) << foot.x << "," << foot.y;
  }
}

}  // namespace
