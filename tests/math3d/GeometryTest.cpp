/*
 * Checks the basic queries on points, lines, segments, triangles, planes, spheres and boxes. Most
 * tests use hand-worked cases that pin down the edges of each query: whether touching counts, what
 * a miss leaves in the output, and what parallel or zero-length input gives. The closest points of
 * segments and the two segment-box tests are also compared on random input with slower references,
 * SampledSegmentDistance and ClippedSegmentMeetsBox. Line and segment forms of a query are often
 * tried on the same input, as they differ only beyond the segment's ends.
 */
#include <gtest/gtest.h>

#include <vector>

#include "math3d/Geometry.h"
#include "math3d/ShapeTests.h"
#include "tests/math3d/MathExpect.h"

namespace {

// In this triangle a point (x, y, 0) has weight x for V1 and y for V2, and it is inside while
// neither is negative and x + y <= 1.
const C3DVector V0(0, 0, 0), V1(1, 0, 0), V2(0, 1, 0);  // normal +z

TEST(IntersectSegmentTriangle, Cases) {
  struct Case {
    const char* why;
    C3DVector s0, s1;
    unsigned flags;
    uint32_t code;
    C3DVector point;
  };
  // In the code, 8 marks a hit and comes with 1 for a segment running along the normal or 2 for
  // one running against it. A miss gives code 0 and the segment's start as the point. Flag 1 alone
  // turns away a segment running against the normal.
  const Case cases[] = {
      {"down through the middle (against the normal)",
       {0.25f, 0.25f, 1},
       {0.25f, 0.25f, -1},
       3,
       2 | 8,
       {0.25f, 0.25f, 0}},
      {"up through the middle (along the normal)",
       {0.25f, 0.25f, -1},
       {0.25f, 0.25f, 1},
       3,
       1 | 8,
       {0.25f, 0.25f, 0}},
      {"ends exactly on the plane",
       {0.25f, 0.25f, -1},
       {0.25f, 0.25f, 0},
       3,
       1 | 8,
       {0.25f, 0.25f, 0}},
      {"through a vertex", {0, 0, -1}, {0, 0, 1}, 3, 1 | 8, {0, 0, 0}},
      {"parallel to the plane", {0, 0, 0}, {1, 1, 0}, 3, 0, {0, 0, 0}},
      {"against the normal with front only",
       {0.25f, 0.25f, 1},
       {0.25f, 0.25f, -1},
       1,
       0,
       {0.25f, 0.25f, 1}},
      {"stops short of the plane",
       {0.25f, 0.25f, -1},
       {0.25f, 0.25f, -0.5f},
       3,
       0,
       {0.25f, 0.25f, -1}},
      {"outside the triangle", {0.75f, 0.75f, -1}, {0.75f, 0.75f, 1}, 3, 0, {0.75f, 0.75f, -1}},
  };
  for (const Case& c : cases) {
    CPointCode out;
    IntersectSegmentTriangle(out, c.s0, c.s1, V0, V1, V2, c.flags);
    EXPECT_EQ(out.code, c.code) << c.why;
    EXPECT_TRUE(VectorNear(out.point, c.point)) << c.why;
  }
  CPointCode out;
  // The two points only set the line here: the plane lies beyond the second one and the hit still
  // counts.
  IntersectLineTriangle(out, {0.25f, 0.25f, -1}, {0.25f, 0.25f, -0.5f}, V0, V1, V2, 3);
  EXPECT_EQ(out.code, 1u | 8u);
}

TEST(CrossesTriangle, FacingFlagsAndBounds) {
  // det > 0 for a line running against the normal: bit 1 takes it.
  const C3DVector down0(0.25f, 0.25f, 1), down1(0.25f, 0.25f, -1);
  const C3DVector up0(0.25f, 0.25f, -1), up1(0.25f, 0.25f, 1);
  // The flag has a different sense from the one in IntersectSegmentTriangle, which rejects this
  // same segment when given 1. Flags cannot be carried over from one routine to the other.
  EXPECT_TRUE(SegmentCrossesTriangle(down0, down1, V0, V1, V2, 1));
  EXPECT_FALSE(SegmentCrossesTriangle(down0, down1, V0, V1, V2, 2));
  EXPECT_TRUE(SegmentCrossesTriangle(up0, up1, V0, V1, V2, 2));
  EXPECT_FALSE(SegmentCrossesTriangle(up0, up1, V0, V1, V2, 0));
  EXPECT_TRUE(SegmentCrossesTriangle(up0, up1, V0, V1, V2, 3));
  EXPECT_FALSE(SegmentCrossesTriangle({0, 0, 0}, {1, 1, 0}, V0, V1, V2, 3));
  // Beyond the segment's end: only the line reaches the triangle.
  EXPECT_TRUE(LineCrossesTriangle(up0, {0.25f, 0.25f, -0.5f}, V0, V1, V2, 3));
  EXPECT_FALSE(SegmentCrossesTriangle(up0, {0.25f, 0.25f, -0.5f}, V0, V1, V2, 3));
  // On an edge (u + v = 1) and ending on the plane (t = 1).
  EXPECT_TRUE(SegmentCrossesTriangle({0.5f, 0.5f, -1}, {0.5f, 0.5f, 0}, V0, V1, V2, 3));
}

// With u the weight of V1 and v that of V2: hits on the edge V0-V2 (u = 0)
// and on the edge V0-V1 (v = 0) count, from either side, for the line and
// the segment; a hair outside either edge does not.
TEST(CrossesTriangle, HitsOnTheEdgesWhereUOrVIsZero) {
  struct Case {
    const char* why;
    float x, y;  // where the segment crosses the triangle's plane
    bool crosses;
  };
  const Case cases[] = {
      {"u = 0, middle of V0-V2", 0.0f, 0.5f, true}, {"u = 0, next to V2", 0.0f, 0.875f, true},
      {"v = 0, middle of V0-V1", 0.5f, 0.0f, true}, {"v = 0, next to V1", 0.875f, 0.0f, true},
      {"just beyond V0-V2", -0.001f, 0.5f, false},  {"just beyond V0-V1", 0.5f, -0.001f, false},
  };
  for (const Case& c : cases) {
    for (float from : {1.0f, -1.0f}) {
      const C3DVector p0(c.x, c.y, from), p1(c.x, c.y, -from);
      EXPECT_EQ(SegmentCrossesTriangle(p0, p1, V0, V1, V2, 3), c.crosses) << c.why << " " << from;
      EXPECT_EQ(LineCrossesTriangle(p0, p1, V0, V1, V2, 3), c.crosses) << c.why << " " << from;
    }
  }
}

TEST(Barycentric, VerticesInEveryCoordinatePlane) {
  struct Case {
    C3DVector a, b, c;
  };
  // Each triangle lies flat in a coordinate plane, so one coordinate is equal at all three
  // vertices. Solving for the weights with that coordinate would mean dividing by zero, as with z
  // in the x-y triangle. The two results are the weights of b and c; a has the rest.
  const Case triangles[] = {
      {{0, 0, 0}, {2, 0, 0}, {0, 0, 3}},  // x-z
      {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}},  // standing up: x-y
      {{0, 0, 0}, {0, 0, 2}, {0, 3, 0}},  // z-y
  };
  for (const Case& t : triangles) {
    float st[2];
    BarycentricCoordinates(st, t.b, t.a, t.b, t.c);
    EXPECT_FLOAT_EQ(st[0], 1.0f);
    EXPECT_FLOAT_EQ(st[1], 0.0f);
    BarycentricCoordinates(st, t.c, t.a, t.b, t.c);
    EXPECT_FLOAT_EQ(st[0], 0.0f);
    EXPECT_FLOAT_EQ(st[1], 1.0f);
    BarycentricCoordinates(st, (t.b + t.c) * 0.5f, t.a, t.b, t.c);
    EXPECT_FLOAT_EQ(st[0], 0.5f);
    EXPECT_FLOAT_EQ(st[1], 0.5f);
  }
}

TEST(ClosestPoint, LinesSegmentsAndPlanes) {
  C3DVector out;
  EXPECT_EQ(ClosestPointOnLine(out, {3, 4, 0}, {0, 0, 0}, {1, 0, 0}), C3DVector(3, 0, 0));
  // The query point comes last here, after the line's origin and direction, whereas
  // ClosestPointOnLine takes it first. A zero direction gives back the origin.
  EXPECT_EQ(ClosestPointOnLineDir(out, {1, 1, 1}, {}, {5, 5, 5}), C3DVector(1, 1, 1));
  EXPECT_EQ(ClosestPointOnLineDir(out, {0, 0, 0}, {0, 2, 0}, {5, 5, 5}), C3DVector(0, 5, 0));
  EXPECT_EQ(ClosestPointOnSegment(out, {7, 7, 7}, {1, 2, 3}, {1, 2, 3}), C3DVector(1, 2, 3));
  EXPECT_EQ(ClosestPointOnSegment(out, {9, 1, 0}, {0, 0, 0}, {4, 0, 0}), C3DVector(4, 0, 0));
  EXPECT_EQ(ClosestPointOnSegment(out, {-9, 1, 0}, {0, 0, 0}, {4, 0, 0}), C3DVector(0, 0, 0));
  // The plane holds the points whose dot product with the normal equals the last argument. The
  // normal need not have unit length: (0, 0, 2) with 2 is the plane z = 1.
  EXPECT_EQ(ClosestPointOnPlane(out, {1, 2, 3}, {0, 0, 2}, 2), C3DVector(1, 2, 1));
  EXPECT_EQ(ClosestPointOnPlane(out, {1, 2, 3}, {}, 2), C3DVector(1, 2, 3));
  EXPECT_FLOAT_EQ(DistancePointLine({0, 3, 4}, {-1, 0, 0}, {1, 0, 0}), 5.0f);
  EXPECT_FLOAT_EQ(SquaredDistancePointSegment({6, 3, 0}, {0, 0, 0}, {2, 0, 0}), 25.0f);
  EXPECT_FLOAT_EQ(DistancePointSegment({6, 3, 0}, {0, 0, 0}, {2, 0, 0}), 5.0f);
  // The line runs on to x = 9 and passes 0.5 from the point; the segment ends at x = 1, about 8
  // short of it.
  EXPECT_TRUE(LineNearPoint({0, 0, 0}, {1, 0, 0}, {9, 0.5f, 0}, 1.0f));
  EXPECT_FALSE(SegmentNearPoint({0, 0, 0}, {1, 0, 0}, {9, 0.5f, 0}, 1.0f));
}

TEST(ClosestPointsOfLines, SkewAndParallel) {
  CPointPair out;
  ClosestPointsOfLines(out, {0, 0, 0}, {1, 0, 0}, {2, -1, 3}, {2, 1, 3});
  EXPECT_TRUE(VectorNear(out.first, {2, 0, 0}));
  EXPECT_TRUE(VectorNear(out.second, {2, 0, 3}));
  ClosestPointsOfLines(out, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 1, 0});
  // Parallel lines give the zero vector for both points, although these lines lie 1 apart.
  // ClosestPointsOfSegments differs: for parallel segments it has to return a real closest pair.
  EXPECT_EQ(out.first, C3DVector());
  EXPECT_EQ(out.second, C3DVector());
}

// The closest points of two segments found by sampling both finely.
float SampledSegmentDistance(const C3DVector& a0, const C3DVector& a1, const C3DVector& b0,
                             const C3DVector& b1) {
  float best = INFINITY;
  constexpr int kSteps = 200;
  for (int i = 0; i <= kSteps; ++i) {
    const C3DVector p = a0 + (a1 - a0) * (static_cast<float>(i) / kSteps);
    C3DVector q;
    ClosestPointOnSegment(q, p, b0, b1);
    best = std::min(best, (p - q).Length());
  }
  return best;
}

TEST(ClosestPointsOfSegments, MatchesSamplingOnRandomSegments) {
  CTestRandom random(21);
  for (int i = 0; i < 300; ++i) {
    const C3DVector a0 = random.Vector(5), a1 = random.Vector(5);
    const C3DVector b0 = random.Vector(5), b1 = random.Vector(5);
    CPointPair out;
    ClosestPointsOfSegments(out, a0, a1, b0, b1);
    const float found = (out.first - out.second).Length();
    EXPECT_NEAR(found, SampledSegmentDistance(a0, a1, b0, b1), 0.06f) << i;
    // The right gap alone would not show that the two points lie on their segments.
    EXPECT_LE(DistancePointSegment(out.first, a0, a1), 1e-4f);
    EXPECT_LE(DistancePointSegment(out.second, b0, b1), 1e-4f);
  }
}

TEST(ClosestPointsOfSegments, DegenerateCases) {
  struct Case {
    const char* why;
    C3DVector a0, a1, b0, b1;
    float distance;
  };
  const Case cases[] = {
      {"parallel, overlapping", {0, 0, 0}, {4, 0, 0}, {2, 1, 0}, {6, 1, 0}, 1.0f},
      {"parallel, opposite, overlapping", {0, 0, 0}, {4, 0, 0}, {6, 1, 0}, {2, 1, 0}, 1.0f},
      {"parallel, B beyond A's end", {0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {5, 0, 0}, 3.0f},
      {"parallel, B inside A", {0, 0, 0}, {10, 0, 0}, {4, 2, 0}, {5, 2, 0}, 2.0f},
      {"zero-length A", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {2, 0, 0}, std::sqrt(2.0f)},
      {"zero-length B", {0, 0, 0}, {2, 0, 0}, {5, 0, 0}, {5, 0, 0}, 3.0f},
      {"both zero-length", {0, 0, 0}, {0, 0, 0}, {0, 3, 4}, {0, 3, 4}, 5.0f},
  };
  for (const Case& c : cases) {
    CPointPair out;
    // Parallel segments can have many closest pairs, so the points are not compared with fixed
    // ones; only their gap and their place on the segments count.
    ClosestPointsOfSegments(out, c.a0, c.a1, c.b0, c.b1);
    EXPECT_NEAR((out.first - out.second).Length(), c.distance, 1e-5f) << c.why;
    EXPECT_LE(DistancePointSegment(out.first, c.a0, c.a1), 1e-5f) << c.why;
    EXPECT_LE(DistancePointSegment(out.second, c.b0, c.b1), 1e-5f) << c.why;
  }
}

TEST(PlaneIntersection, LinesAndSegments) {
  const C3DVector n(0, 0, 1);
  CPointHit out;
  // The plane lies behind both points, (2 + 1) / -2 = -1.5 steps from the first, and a line still
  // hits it.
  IntersectLinePlane(out, {1, 1, -1}, {1, 1, -3}, n, {0, 0, 2});
  EXPECT_TRUE(out.hit);
  EXPECT_TRUE(VectorNear(out.point, {1, 1, 2}));
  EXPECT_FALSE(IntersectLinePlane(out, {1, 1, 0}, {2, 1, 0}, n, {0, 0, 2}).hit);
  // A segment that ends on the plane misses here, while IntersectSegmentTriangle counts such an
  // end as a hit.
  EXPECT_FALSE(IntersectSegmentPlane(out, {1, 1, -1}, {1, 1, 0}, n, {0, 0, 0}).hit);  // touches
  EXPECT_TRUE(IntersectSegmentPlane(out, {1, 1, -1}, {1, 1, 1}, n, {0, 0, 0}).hit);
  EXPECT_TRUE(IntersectLinePlaneDistance(out, {0, 0, 0}, {0, 0, 4}, n, 1).hit);
  EXPECT_TRUE(VectorNear(out.point, {0, 0, 1}));
  // Nearly parallel (k = 0.0005) misses although it is not exactly parallel.
  EXPECT_FALSE(IntersectLinePlaneDistance(out, {0, 0, 0}, {1, 0, 0.0005f}, n, 1).hit);
  // A miss clears the point left by the hit before it.
  EXPECT_EQ(out.point, C3DVector());
  EXPECT_FALSE(IntersectSegmentPlaneDistance(out, {0, 0, 0}, {0, 0, 4}, n, 5).hit);
  EXPECT_TRUE(IntersectSegmentPlaneDistance(out, {0, 0, 0}, {0, 0, 4}, n, 3).hit);
}

TEST(Spheres, OverlapAndPenetration) {
  // The comparisons are strict: a distance of exactly the radius, or of the sum of both radii,
  // does not count.
  EXPECT_FALSE(PointInSphere({1, 0, 0}, {}, 1));
  EXPECT_TRUE(PointInSphere({0.99f, 0, 0}, {}, 1));
  EXPECT_FALSE(SpheresIntersect({}, 1, {2, 0, 0}, 1));
  EXPECT_TRUE(SpheresIntersect({}, 1, {1.999f, 0, 0}, 1));
  CPenetration p;
  SpherePenetration(p, {}, 1, {1.5f, 0, 0}, 1);
  EXPECT_FLOAT_EQ(p.depth, 0.5f);
  EXPECT_TRUE(p.overlap);
  EXPECT_FALSE(SpherePenetration(p, {}, 1, {3, 0, 0}, 1).overlap);
}

TEST(Spheres, LineAndSweeps) {
  CPointPairHit pair;
  IntersectLineSphere(pair, {-5, 0, 0}, {5, 0, 0}, {}, 2);
  EXPECT_TRUE(pair.hit);
  // The first point is the one farther along the line and the second the one met earlier.
  // IntersectLineCylinder keeps the same order.
  EXPECT_TRUE(VectorNear(pair.points.first, {2, 0, 0}));
  EXPECT_TRUE(VectorNear(pair.points.second, {-2, 0, 0}));
  EXPECT_FALSE(IntersectLineSphere(pair, {-5, 3, 0}, {5, 3, 0}, {}, 2).hit);

  CPointHit hit;
  SweepSphereToPoint(hit, {0, 0, 0}, {10, 0, 0}, {5, 0.6f, 0}, 1);
  EXPECT_TRUE(hit.hit);
  // The point reported is the sphere's centre at first contact. The target lies 0.6 beside the
  // path, so the centre stops sqrt(1 - 0.36) = 0.8 before x = 5.
  EXPECT_TRUE(VectorNear(hit.point, {4.2f, 0, 0}));
  EXPECT_FALSE(SweepSphereToPoint(hit, {0, 0, 0}, {10, 0, 0}, {5, 1, 0}, 1).hit);

  // Line along z at x = 5, y = 0.5: contact where the centre is 1 away.
  SweepSphereToLine(hit, {0, 0, 0}, {10, 0, 0}, {5, 0.5f, 0}, {5, 0.5f, 1}, 1);
  EXPECT_TRUE(hit.hit);
  EXPECT_TRUE(VectorNear(hit.point, {5 - std::sqrt(0.75f), 0, 0}));
  // Meeting lines take the plane through the motion.
  SweepSphereToLine(hit, {0, 0, 0}, {10, 0, 0}, {5, 0, -1}, {5, 0, 1}, 1);
  EXPECT_TRUE(VectorNear(hit.point, {4, 0, 0}));
  EXPECT_FALSE(SweepSphereToLine(hit, {0, 0, 0}, {10, 0, 0}, {5, 3, 0}, {5, 3, 1}, 1).hit);
  // Moving parallel to the line: it never starts touching.
  EXPECT_FALSE(SweepSphereToLine(hit, {0, 0, 0}, {10, 0, 0}, {0, 0.5f, 0}, {1, 0.5f, 0}, 1).hit);
  EXPECT_EQ(hit.point, C3DVector());

  IntersectLineCylinder(pair, {-5, 0, 0}, {5, 0, 0}, {0, 0, 0}, {0, 0, 1}, 2);
  EXPECT_TRUE(pair.hit);
  EXPECT_TRUE(VectorNear(pair.points.first, {2, 0, 0}));
  EXPECT_TRUE(VectorNear(pair.points.second, {-2, 0, 0}));
  EXPECT_FALSE(IntersectLineCylinder(pair, {-5, 0, 0}, {5, 0, 0}, {0, 3, 0}, {0, 3, 1}, 2).hit);
}

// Reference: clip the segment against the three slabs.
bool ClippedSegmentMeetsBox(const C3DVector& p0, const C3DVector& p1, const CBoundingBox& box) {
  // t0 and t1 bound the part of the segment inside the slabs handled so far. From (-2, 0, 0) to
  // (2, 0, 0) against a box of -1..1 they close in to 0.25 and 0.75. Once t0 passes t1 nothing is
  // left; equal values still count, so a touch is a hit.
  float t0 = 0.0f, t1 = 1.0f;
  const C3DVector d = p1 - p0;
  for (int i = 0; i < 3; ++i) {
    // Without movement along this axis there is nothing to divide by: the segment is inside the
    // slab for its whole length or not at all.
    if (d[i] == 0.0f) {
      if (p0[i] < box.min[i] || p0[i] > box.max[i]) return false;
      continue;
    }
    float a = (box.min[i] - p0[i]) / d[i], b = (box.max[i] - p0[i]) / d[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  return t0 <= t1;
}

TEST(SegmentIntersectsBox, CasesAndRandomCrossCheck) {
  CBoundingBox box;
  box.min = {-1, -1, -1};
  box.max = {1, 1, 1};
  EXPECT_TRUE(SegmentIntersectsBox({-0.5f, 0, 0}, {0.5f, 0, 0}, box));
  EXPECT_TRUE(SegmentIntersectsBox({-1, 1, 1}, {1, 1, 1}, box));  // on a face edge
  EXPECT_FALSE(SegmentIntersectsBox({2, 0, 0}, {3, 5, 5}, box));  // beyond one face
  // Passes near an edge, no face has both ends beyond it: a cross axis rejects.
  EXPECT_FALSE(SegmentIntersectsBox({0, 1.5f, -3}, {3, 1.5f, 0}, box));
  // x + y stays 2.2 along this segment, while the box reaches 1 + 1 = 2 at most. Each end is
  // beyond a different face, so no face alone separates them; the direction (1, 1, 0),
  // perpendicular to the segment and to the box's z edges, does.
  EXPECT_FALSE(SegmentIntersectsBox({0, 2.2f, 0}, {2.2f, 0, 0}, box));
  CTestRandom random(9);
  for (int i = 0; i < 1000; ++i) {
    const C3DVector p0 = random.Vector(3), p1 = random.Vector(3);
    EXPECT_EQ(SegmentIntersectsBox(p0, p1, box), ClippedSegmentMeetsBox(p0, p1, box)) << i;
  }
}

TEST(SegmentIntersectsOrientedBox, MatchesTheAxisAlignedTestInTheBoxFrame) {
  const CQuaternion turn(C3DVector(1, 2, 3), 0.8f);
  const C3DVector centre(2, -1, 0.5f);
  const COrientedBox box(centre, RotateVector(turn, {1, 0, 0}), RotateVector(turn, {0, 1, 0}),
                         RotateVector(turn, {0, 0, 1}), 1.0f, 0.5f, 2.0f);
  CBoundingBox local;
  local.min = {-1, -0.5f, -2};
  local.max = {1, 0.5f, 2};
  EXPECT_FALSE(
      SegmentIntersectsOrientedBox(centre + box.axis[0] * 1.5f, centre + box.axis[0] * 3.0f, box));
  EXPECT_TRUE(
      SegmentIntersectsOrientedBox(centre - box.axis[1] * 3.0f, centre + box.axis[1] * 3.0f, box));
  CTestRandom random(13);
  for (int i = 0; i < 1000; ++i) {
    // These are offsets from the box's centre, so undoing the turn is enough to bring them into
    // the frame of local.
    const C3DVector p0 = random.Vector(3), p1 = random.Vector(3);
    const bool expected =
        ClippedSegmentMeetsBox(InverseRotateVector(turn, p0), InverseRotateVector(turn, p1), local);
    EXPECT_EQ(SegmentIntersectsOrientedBox(centre + p0, centre + p1, box), expected) << i;
  }
}

TEST(PlaneRegions, PointsAndSpheres) {
  // The unit cube as six inward planes.
  const std::vector<CPlane> cube = {{{1, 0, 0}, 0},   {{-1, 0, 0}, -1}, {{0, 1, 0}, 0},
                                    {{0, -1, 0}, -1}, {{0, 0, 1}, 0},   {{0, 0, -1}, -1}};
  // A point is inside a plane when its dot product with the normal is at least the plane's number:
  // (-1, 0, 0) with -1 means x <= 1. Points on a face count as inside.
  EXPECT_TRUE(PointInsidePlanes(C3DVector(0.5f, 0.5f, 0.5f), cube));
  EXPECT_TRUE(PointInsidePlanes(C3DVector(0, 0, 0), cube));
  EXPECT_FALSE(PointInsidePlanes(C3DVector(1.1f, 0.5f, 0.5f), cube));
  // An empty list sets no limit, so it holds any point.
  EXPECT_TRUE(PointInsidePlanes(C3DVector(9, 9, 9), std::vector<CPlane>{}));
  EXPECT_TRUE(SphereInsidePlanes(C3DVector(0.5f, 0.5f, 0.5f), 0.5f, cube));
  EXPECT_FALSE(SphereInsidePlanes(C3DVector(0.5f, 0.5f, 0.5f), 0.6f, cube));
  EXPECT_EQ(SphereInsidePlanes(C3DVector(1, 0.5f, 0.5f), 0.0f, cube),
            PointInsidePlanes(C3DVector(1, 0.5f, 0.5f), cube));
  // The centre is 0.2 outside the face x = 1, less than the radius of 0.3; at x = 1.4 it is 0.4
  // outside and the sphere no longer reaches.
  EXPECT_TRUE(SphereTouchesPlanes(C3DVector(1.2f, 0.5f, 0.5f), 0.3f, cube));
  EXPECT_FALSE(SphereTouchesPlanes(C3DVector(1.4f, 0.5f, 0.5f), 0.3f, cube));
}

}  // namespace
