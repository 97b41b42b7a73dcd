#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math3d/Collision.h"
#include "math3d/Distance.h"
#include "tests/math3d/MathExpect.h"

namespace {

CFrame3D* const Root = CFrame3D::Root();

// A box of half-extents (2, 1, 1) centred at (1, 0, 0), turned about z.
COrientedBox TurnedBox(float angle) {
  const CQuaternion q(C3DVector(0, 0, 1), angle);
  return COrientedBox(C3DVector(1, 0, 0), RotateVector(q, {1, 0, 0}), RotateVector(q, {0, 1, 0}),
                      {0, 0, 1}, 2, 1, 1);
}

TEST(OrientedBoxContainment, PointsAndSpheres) {
  const COrientedBox box = TurnedBox(0.0f);
  EXPECT_TRUE(PointInOrientedBox({3, 0, 0}, box));  // on a face, inside the sphere
  EXPECT_FALSE(PointInOrientedBox({3.01f, 0, 0}, box));
  EXPECT_TRUE(SphereInsideOrientedBox({1, 0, 0}, 1.0f, box));
  EXPECT_FALSE(SphereInsideOrientedBox({1.5f, 0, 0}, 1.0f, box) &&
               SphereInsideOrientedBox({1, 0.5f, 0}, 1.0f, box));
  EXPECT_TRUE(SphereTouchesOrientedBox({3.5f, 0, 0}, 0.6f, box));
  EXPECT_FALSE(SphereTouchesOrientedBox({3.5f, 0, 0}, 0.4f, box));
  CPointHit hit;
  SphereOrientedBoxContact(hit, {6, 0, 0}, 3.5f, box);
  EXPECT_TRUE(hit.hit);
  EXPECT_TRUE(VectorNear(hit.point, {3, 0, 0}));
  EXPECT_FALSE(SphereOrientedBoxContact(hit, {6, 0, 0}, 2.5f, box).hit);
  EXPECT_TRUE(SphereOrientedBoxContact(hit, box.centre, 0.5f, box).hit);
  EXPECT_EQ(hit.point, box.centre);
}

TEST(OrientedBoxesOverlap, SeparatingAxes) {
  const float a[3] = {1, 1, 1};
  const float b[3] = {1, 1, 1};
  const CMatrix3x3 same;
  EXPECT_TRUE(OrientedBoxesOverlap(a, b, same, {1.5f, 0, 0}));
  EXPECT_TRUE(OrientedBoxesOverlap(a, b, same, {2.0f, 0, 0}));  // touching
  EXPECT_FALSE(OrientedBoxesOverlap(a, b, same, {2.1f, 0, 0}));
  // Separated only along a cross product of edges: two thin bars crossing
  // one above the other.
  const float thin[3] = {3, 0.1f, 0.1f};
  const CMatrix3x3 crossed{CQuaternion(C3DVector(0, 0, 1), 1.5707964f)};
  EXPECT_FALSE(OrientedBoxesOverlap(thin, thin, crossed, {0, 0, 0.3f}));
  EXPECT_TRUE(OrientedBoxesOverlap(thin, thin, crossed, {0, 0, 0.19f}));
}

// Whenever a sample point of box B lies inside box A, the boxes overlap.
TEST(OrientedBoxesOverlap, NeverMissesASampledOverlap) {
  CTestRandom random(23);
  int overlaps = 0;
  for (int i = 0; i < 300; ++i) {
    const float a[3] = {random.Uniform(0.2f, 2), random.Uniform(0.2f, 2), random.Uniform(0.2f, 2)};
    const float b[3] = {random.Uniform(0.2f, 2), random.Uniform(0.2f, 2), random.Uniform(0.2f, 2)};
    const CMatrix3x3 R{random.Rotation()};
    const C3DVector T = random.Vector(4);
    bool sampled = false;
    for (int k = 0; k < 7 * 7 * 7 && !sampled; ++k) {
      const C3DVector local(b[0] * ((k % 7) / 3.0f - 1), b[1] * ((k / 7 % 7) / 3.0f - 1),
                            b[2] * ((k / 49) / 3.0f - 1));
      const C3DVector p = R.Transform(local) + T;
      sampled = std::fabs(p.x) <= a[0] && std::fabs(p.y) <= a[1] && std::fabs(p.z) <= a[2];
    }
    if (sampled) {
      ++overlaps;
      EXPECT_TRUE(OrientedBoxesOverlap(a, b, R, T)) << i;
    }
  }
  EXPECT_GT(overlaps, 30);
}

TEST(NodeOrientedBoxesOverlap, BoxesPlacedByNodes) {
  const COrientedBox unit(C3DVector(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1);
  CFrame3D nodeA(Root, C3DVector(0, 0, 0), CQuaternion(C3DVector(0, 0, 1), 0.3f), 1.0f);
  CFrame3D nodeB(Root, C3DVector(3, 0, 0), CQuaternion(), 1.0f);
  EXPECT_FALSE(NodeOrientedBoxesOverlap(nodeA, unit, nodeB, unit));
  nodeB.SetScale(Root, 2.0f);  // grows to half-extent 2
  EXPECT_TRUE(NodeOrientedBoxesOverlap(nodeA, unit, nodeB, unit));
  nodeB.SetScale(Root, 1.0f);
  const COrientedBox shifted(C3DVector(-1.5f, 0, 0), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1);
  EXPECT_TRUE(NodeOrientedBoxesOverlap(nodeA, unit, nodeB, shifted));
}

TEST(SegmentAndOrientedBox, EntryAndClipping) {
  const COrientedBox box = TurnedBox(0.0f);
  CPointHit hit;
  IntersectSegmentOrientedBox(hit, {5, 0.5f, 0}, {0, 0.5f, 0}, box);
  EXPECT_TRUE(hit.hit);
  EXPECT_TRUE(VectorNear(hit.point, {3, 0.5f, 0}));
  IntersectSegmentOrientedBox(hit, {1, 5, 0}, {1, -5, 0}, box);
  EXPECT_TRUE(VectorNear(hit.point, {1, 1, 0}));
  EXPECT_FALSE(IntersectSegmentOrientedBox(hit, {1, 0, 0}, {5, 0, 0}, box).hit);  // starts inside
  EXPECT_EQ(hit.point, C3DVector(1, 0, 0));
  EXPECT_FALSE(IntersectSegmentOrientedBox(hit, {5, 3, 0}, {-5, 3, 0}, box).hit);

  CPointPairHit clip;
  ClipSegmentToOrientedBox(clip, {0, 0, 0}, {2, 0.5f, 0}, box);
  EXPECT_TRUE(clip.hit);
  EXPECT_EQ(clip.points.first, C3DVector(0, 0, 0));
  EXPECT_EQ(clip.points.second, C3DVector(2, 0.5f, 0));
  ClipSegmentToOrientedBox(clip, {-5, 0, 0}, {5, 0, 0}, box);
  EXPECT_TRUE(clip.hit);
  EXPECT_TRUE(VectorNear(clip.points.first, {-1, 0, 0}));
  EXPECT_TRUE(VectorNear(clip.points.second, {3, 0, 0}));
  ClipSegmentToOrientedBox(clip, {0, 0, 0}, {9, 0, 0}, box);
  EXPECT_TRUE(VectorNear(clip.points.second, {3, 0, 0}));
  ClipSegmentToOrientedBox(clip, {-5, 3, 0}, {5, 3, 0}, box);
  EXPECT_FALSE(clip.hit);
  EXPECT_EQ(clip.points.second, C3DVector(5, 3, 0));
}

// A segment that crosses a face plane outside the other slabs may still enter
// the box through a later face: that entry is the result.
TEST(SegmentAndOrientedBox, CrossingAFacePlaneBesideTheBoxGoesOnToTheNextAxis) {
  const COrientedBox box = TurnedBox(0.0f);  // x in [-1, 3], y and z in [-1, 1]
  struct Case {
    const char* why;
    C3DVector a, b;
    bool hit;
    C3DVector point;
  };
  const Case cases[] = {
      {"+x plane beside the box, in through +y", {4, 4, 0}, {1, 0, 0}, true, {1.75f, 1, 0}},
      {"-x plane beside the box, in through +y", {-3, 4, 0}, {1, 0, 0}, true, {0, 1, 0}},
      {"+x plane beside the box, in through +z", {4, 0, 4}, {1, 0, 0}, true, {1.75f, 0, 1}},
      {"+x plane beside the box, never in", {4, 4, 0}, {2, 2.5f, 0}, false, {4, 4, 0}},
  };
  for (const Case& c : cases) {
    CPointHit hit;
    IntersectSegmentOrientedBox(hit, c.a, c.b, box);
    EXPECT_EQ(hit.hit, c.hit) << c.why;
    EXPECT_TRUE(VectorNear(hit.point, c.point)) << c.why;
  }
  // The sweep reads the grown box the same way: the centre crosses the grown
  // +x plane beside it and touches the +y face.
  CPointPairCode sweep;
  SweepSphereOrientedBox(sweep, {5, 5, 0}, {1, 0, 0}, 0.5f, box);
  EXPECT_EQ(sweep.code, kContactFace);
  EXPECT_TRUE(VectorNear(sweep.points.first, {2.2f, 1.5f, 0}));
  EXPECT_TRUE(VectorNear(sweep.points.second, {2.2f, 1, 0}));
}

// Largest |offset| / extent over the three slabs: 1 on the surface, below 1
// inside.
float SlabRatio(const C3DVector& p, const COrientedBox& box) {
  float ratio = 0.0f;
  for (int i = 0; i < 3; ++i) {
    ratio = std::max(ratio, std::fabs(DotProduct(p - box.centre, box.axis[i])) / box.extent[i]);
  }
  return ratio;
}

COrientedBox RandomBox(CTestRandom& random) {
  const CQuaternion q = random.Rotation();
  return COrientedBox(random.Vector(1.0f), RotateVector(q, {1, 0, 0}), RotateVector(q, {0, 1, 0}),
                      RotateVector(q, {0, 0, 1}), random.Uniform(0.3f, 2.0f),
                      random.Uniform(0.3f, 2.0f), random.Uniform(0.3f, 2.0f));
}

// Against sampling along the segment: a segment from outside that has
// samples inside the box is entered where the first of them lies; a reported
// entry lies on the box's surface and on the segment; one that starts inside
// is never entered.
TEST(SegmentAndOrientedBox, EntryMatchesSamplingAlongTheSegment) {
  CTestRandom random(41);
  constexpr int kSamples = 4000;
  int entries = 0;
  for (int n = 0; n < 400; ++n) {
    const COrientedBox box = RandomBox(random);
    const C3DVector A = random.Vector(5.0f);
    const C3DVector B = random.Vector(2.5f);
    CPointHit hit;
    IntersectSegmentOrientedBox(hit, A, B, box);
    if (SlabRatio(A, box) < 1.0f) {
      EXPECT_FALSE(hit.hit) << n;
      continue;
    }
    int first = -1;
    for (int k = 0; k <= kSamples && first < 0; ++k) {
      if (SlabRatio(A + (B - A) * (k / static_cast<float>(kSamples)), box) < 1.0f) first = k;
    }
    const float step = (B - A).Length() / kSamples;
    if (first >= 0) {
      ++entries;
      ASSERT_TRUE(hit.hit) << n;
      const C3DVector sampled = A + (B - A) * (first / static_cast<float>(kSamples));
      EXPECT_LE((hit.point - sampled).Length(), step + 1e-4f) << n;
    }
    if (hit.hit) {
      EXPECT_NEAR(SlabRatio(hit.point, box), 1.0f, 1e-4f) << n;
      EXPECT_NEAR((hit.point - A).Length() + (B - hit.point).Length(), (B - A).Length(), 1e-4f)
          << n;
    } else {
      EXPECT_EQ(hit.point, A) << n;
    }
  }
  EXPECT_GT(entries, 80);
}

TEST(SweepSphereOrientedBox, Codes) {
  const COrientedBox box = TurnedBox(0.0f);
  CPointPairCode out;
  SweepSphereOrientedBox(out, {1, 0, 0}, {9, 0, 0}, 0.5f, box);
  EXPECT_EQ(out.code, kContactInside);
  EXPECT_EQ(out.points.first, C3DVector(1, 0, 0));
  SweepSphereOrientedBox(out, {3.2f, 0, 0}, {9, 0, 0}, 0.5f, box);
  EXPECT_EQ(out.code, kContactTouching);
  EXPECT_TRUE(VectorNear(out.points.first, {3.5f, 0, 0}));
  EXPECT_TRUE(VectorNear(out.points.second, {3, 0, 0}));
  SweepSphereOrientedBox(out, {1, 5, 0.2f}, {1, -5, 0.2f}, 0.5f, box);
  EXPECT_EQ(out.code, kContactFace);
  EXPECT_TRUE(VectorNear(out.points.first, {1, 1.5f, 0.2f}));
  EXPECT_TRUE(VectorNear(out.points.second, {1, 1, 0.2f}));
  SweepSphereOrientedBox(out, {1, 5, 3}, {1, -5, 3}, 0.5f, box);
  EXPECT_EQ(out.code, 0u);
  EXPECT_EQ(out.points.first, C3DVector(1, -5, 3));
}

TEST(SphereOrientedBoxCollision, FacesEdgesAndInside) {
  const COrientedBox box = TurnedBox(0.0f);
  struct Case {
    const char* why;
    C3DVector centre;
    int flags;
    uint32_t code;
    C3DVector point;
  };
  const Case cases[] = {
      {"inside", {1, 0.5f, 0}, 0, kContactInside, {1, 0.5f, 0}},
      {"face with flags 0", {3.3f, 0, 0}, 0, 0, {3.3f, 0, 0}},
      {"face without flag 8", {3.3f, 0, 0}, 4, 0, {3.3f, 0, 0}},
      {"face", {3.3f, 0, 0}, 8, 9, {3, 0, 0}},
      {"edge", {3.3f, 1.3f, 0}, 4, 5, {3, 1, 0}},
      {"edge with flags 0", {3.3f, 1.3f, 0}, 0, 0, {3.3f, 1.3f, 0}},
      {"edge without flag 4", {3.3f, 1.3f, 0}, 8, 0, {3.3f, 1.3f, 0}},
      {"edge region, sphere short of the edge", {3.4f, 1.4f, 0}, 4, 0, {3.4f, 1.4f, 0}},
      {"too far", {4, 0, 0}, 12, 0, {4, 0, 0}},
  };
  for (const Case& c : cases) {
    CPointCode out;
    SphereOrientedBoxCollision(out, c.centre, 0.5f, box, c.flags);
    EXPECT_EQ(out.code, c.code) << c.why;
    EXPECT_TRUE(VectorNear(out.point, c.point)) << c.why;
  }
}

// The face and edge planes of counter-clockwise faces (front toward
// (q1 - q0) x (q2 - q0)), as the renderer's mesh keeps them.
void ComputeFacePlanes(const C3DVector* vertices, const uint16_t* indices, int faces,
                       CPlane* facePlanes, CPlane* edgePlanes) {
  for (int f = 0; f < faces; ++f) {
    const C3DVector& v0 = vertices[indices[3 * f]];
    const C3DVector n =
        Cross(vertices[indices[3 * f + 1]] - v0, vertices[indices[3 * f + 2]] - v0).Normalized();
    facePlanes[f] = {n, DotProduct(n, v0)};
    for (int i = 0; i < 3; ++i) {
      const C3DVector& a = vertices[indices[3 * f + i]];
      const C3DVector& b = vertices[indices[3 * f + (i + 1) % 3]];
      const C3DVector inward = Cross(n, b - a).Normalized();
      edgePlanes[3 * f + i] = {inward, DotProduct(inward, a)};
    }
  }
}

// Two triangles covering the square (0, 0)-(2, 2) at z = 0, facing +z.
class MeshFaceTest : public ::testing::Test {
 protected:
  MeshFaceTest() {
    ComputeFacePlanes(vertices, indices, 2, facePlanes, edgePlanes);
    mesh = {vertices, indices, facePlanes, edgePlanes};
  }
  const C3DVector vertices[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  CPlane facePlanes[2];
  CPlane edgePlanes[6];
  CMeshFaces mesh;
};

TEST_F(MeshFaceTest, SegmentThroughAFace) {
  CPointCode out;
  IntersectSegmentMeshFace(out, {1.5f, 0.5f, 1}, {1.5f, 0.5f, -1}, mesh, 0, 1);
  EXPECT_EQ(out.code, kContactFront | kContactFace);
  EXPECT_TRUE(VectorNear(out.point, {1.5f, 0.5f, 0}));
  IntersectSegmentMeshFace(out, {1.5f, 0.5f, -1}, {1.5f, 0.5f, 1}, mesh, 0, 3);
  EXPECT_EQ(out.code, kContactBack | kContactFace);
  EXPECT_EQ(IntersectSegmentMeshFace(out, {1.5f, 0.5f, 1}, {1.5f, 0.5f, -1}, mesh, 0, 2).code, 0u);
  EXPECT_EQ(out.point, C3DVector(1.5f, 0.5f, 1));
  // Through the other triangle of the square.
  EXPECT_EQ(IntersectSegmentMeshFace(out, {0.5f, 1.5f, 1}, {0.5f, 1.5f, -1}, mesh, 0, 3).code, 0u);
  EXPECT_EQ(IntersectSegmentMeshFace(out, {0.5f, 1.5f, 1}, {0.5f, 1.5f, -1}, mesh, 1, 3).code, 9u);
  EXPECT_EQ(IntersectSegmentMeshFace(out, {1.5f, 0.5f, 1}, {1.5f, 0.5f, 0.5f}, mesh, 0, 3).code,
            0u);
}

TEST_F(MeshFaceTest, RestingSphere) {
  CPointCode out;
  SphereMeshFace(out, {1.5f, 0.5f, 0.3f}, 0.5f, mesh, 0, 11, 0.0f);
  EXPECT_EQ(out.code, kContactFront | kContactFace);
  EXPECT_TRUE(VectorNear(out.point, {1.5f, 0.5f, 0}));
  SphereMeshFace(out, {1.5f, 0.5f, -0.3f}, 0.5f, mesh, 0, 11, 0.0f);
  EXPECT_EQ(out.code, kContactBack | kContactFace);
  SphereMeshFace(out, {1.5f, 0.5f, 0.3f}, 0.5f, mesh, 0, 3, 0.0f);
  EXPECT_EQ(out.code, 0u);
  EXPECT_EQ(out.point, C3DVector(1.5f, 0.5f, 0.3f));
  // Over the outer edge y = 0: an edge contact with flag 4.
  SphereMeshFace(out, {1.5f, -0.2f, 0.1f}, 0.5f, mesh, 0, 1 | 4 | 8, 0.0f);
  EXPECT_EQ(out.code, kContactFront | kContactEdge);
  EXPECT_TRUE(VectorNear(out.point, {1.5f, 0, 0}));
  EXPECT_EQ(SphereMeshFace(out, {1.5f, -0.2f, 0.1f}, 0.5f, mesh, 0, 1 | 8, 0.0f).code, 0u);
  EXPECT_EQ(SphereMeshFace(out, {1.5f, 0.5f, 0.7f}, 0.5f, mesh, 0, 11, 0.0f).code, 0u);
}

TEST_F(MeshFaceTest, MovingSphere) {
  CPointPairCode out;
  SweepSphereMeshFace(out, {1.5f, 0.5f, 3}, {1.5f, 0.5f, -1}, 0.5f, mesh, 0);
  EXPECT_EQ(out.code, kContactFace);
  EXPECT_TRUE(VectorNear(out.points.first, {1.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(VectorNear(out.points.second, {1.5f, 0.5f, 0}));
  // Moving away, or starting behind: nothing.
  EXPECT_EQ(SweepSphereMeshFace(out, {1.5f, 0.5f, 1}, {1.5f, 0.5f, 3}, 0.5f, mesh, 0).code, 0u);
  EXPECT_EQ(SweepSphereMeshFace(out, {1.5f, 0.5f, -1}, {1.5f, 0.5f, -3}, 0.5f, mesh, 0).code, 0u);
  EXPECT_EQ(out.points.first, C3DVector(1.5f, 0.5f, -1));
  // Falling just beside the edge y = 0: the sphere meets the edge.
  SweepSphereMeshFace(out, {1.5f, -0.3f, 3}, {1.5f, -0.3f, -1}, 0.5f, mesh, 0);
  EXPECT_EQ(out.code, kContactEdge);
  EXPECT_TRUE(VectorNear(out.points.first, {1.5f, -0.3f, 0.4f}, 1e-4f));
  EXPECT_TRUE(VectorNear(out.points.second, {1.5f, 0, 0}, 1e-4f));
  // Beside the corner (2, 0): the vertex.
  SweepSphereMeshFace(out, {2.3f, -0.3f, 3}, {2.3f, -0.3f, -1}, 0.5f, mesh, 0);
  EXPECT_EQ(out.code, kContactVertex);
  EXPECT_TRUE(VectorNear(out.points.second, {2, 0, 0}));
  EXPECT_NEAR((out.points.first - C3DVector(2, 0, 0)).Length(), 0.5f, 1e-4f);
}

// A mesh of one face.
struct COneFace {
  COneFace(const C3DVector& q0, const C3DVector& q1, const C3DVector& q2) : vertices{q0, q1, q2} {
    ComputeFacePlanes(vertices, indices, 1, &facePlane, edgePlanes);
    mesh = {vertices, indices, &facePlane, edgePlanes};
  }
  float Distance(const C3DVector& p) const {
    float s, t;
    return DistancePointTriangle(
        p, {vertices[0], vertices[1] - vertices[0], vertices[2] - vertices[0]}, &s, &t);
  }
  C3DVector vertices[3];
  const uint16_t indices[3] = {0, 1, 2};
  CPlane facePlane;
  CPlane edgePlanes[3];
  CMeshFaces mesh;
};

// A sphere falling beside the obtuse corner of a face: its path passes
// within r of the line of the first edge only beyond the corner and never
// within r of the corner, but it meets the second edge. The first edge's
// miss does not end the search.
TEST(SweepSphereMeshFace, EdgeAfterAMissOnAnEarlierEdge) {
  // The corner at the origin is 120 degrees; edge 0 runs into it from
  // (-2, 0, 0) (direction d0), edge 1 leaves it toward (1, sqrt 3, 0) (d1).
  const C3DVector d0(1, 0, 0), d1(0.5f, 0.8660254f, 0);
  const COneFace face(C3DVector(-2, 0, 0), C3DVector(0, 0, 0), d1 * 2.0f);
  // 1.1 r back along edge 0's end beyond the corner, 0.1 r back along edge 1:
  // outside both edges, 0.087 from the line of edge 0, 0.95 from edge 1,
  // 1.05 from the corner.
  const C3DVector foot = d0 * 1.1f - d1 * 0.1f;
  CPointPairCode out;
  SweepSphereMeshFace(out, foot + C3DVector(0, 0, 3), foot - C3DVector(0, 0, 1), 1.0f, face.mesh,
                      0);
  EXPECT_EQ(out.code, kContactEdge);
  EXPECT_NEAR(face.Distance(out.points.first), 1.0f, 1e-4f);
  EXPECT_NEAR((out.points.first - out.points.second).Length(), 1.0f, 1e-4f);
  // A distance near 0 comes from the root of a small squared one.
  EXPECT_NEAR(face.Distance(out.points.second), 0.0f, 1e-3f);
}

// Spheres dropped straight down onto random faces, many of them near a
// corner, where the centre is outside two edges. A miss means that no
// position along the fall comes within r of the face. A reported contact is
// a real one: the centre on the path and within r of the face, the contact
// point on the face at distance r from the centre. Beside an obtuse corner
// the contact found through the first edge the centre is outside of can come
// after the sphere has met the neighbouring edge, so only a face contact is
// held to be exactly r from the face.
TEST(SweepSphereMeshFace, AgreesWithTheNearestApproachOfTheFall) {
  CTestRandom random(77);
  const float r = 0.5f;
  int contacts = 0, misses = 0;
  for (int n = 0; n < 6000; ++n) {
    const C3DVector q0 = random.Vector(2.0f), q1 = random.Vector(2.0f), q2 = random.Vector(2.0f);
    const COneFace face(q0, q1, q2);
    if (!(Cross(q1 - q0, q2 - q0).Length() > 0.5f)) continue;  // no sliver faces
    const C3DVector up = face.facePlane.normal;
    C3DVector foot;
    if (n % 4 == 0) {
      const float s = random.Uniform(-0.5f, 1.5f);
      foot = q0 + (q1 - q0) * s + (q2 - q0) * random.Uniform(-0.5f, 1.5f);
    } else {
      const C3DVector offset = random.Vector(1.5f * r);
      foot = face.vertices[n % 3] + offset - up * DotProduct(offset, up);
    }
    const float highest = random.Uniform(1.5f, 4.0f);
    const float lowest = random.Uniform(-2.0f, 0.3f);
    const C3DVector A = foot + up * highest;
    const C3DVector B = foot + up * lowest;
    CPointPairCode out;
    SweepSphereMeshFace(out, A, B, r, face.mesh, 0);
    // Along a straight fall the distance to the face is least where the
    // centre is nearest to the face's plane.
    const float nearest = face.Distance(foot + up * std::max(lowest, 0.0f));
    if (out.code == 0) {
      ++misses;
      EXPECT_GT(nearest, r - 1e-3f) << n;
      EXPECT_EQ(out.points.first, A) << n;
      continue;
    }
    ++contacts;
    const C3DVector& centre = out.points.first;
    const C3DVector& contact = out.points.second;
    EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(contact.x)) << n;
    EXPECT_NEAR((centre - A).Length() + (B - centre).Length(), (B - A).Length(), 1e-3f) << n;
    EXPECT_LE(face.Distance(centre), r + 1e-3f) << n;
    EXPECT_NEAR((centre - contact).Length(), r, 1e-3f) << n;
    if (out.code == kContactFace) {
      EXPECT_GE(face.Distance(centre), r - 1e-3f) << n;
      // On the plane, and outside no edge by more than the edge test's
      // tolerance.
      EXPECT_NEAR(face.facePlane.SignedDistance(contact), 0.0f, 1e-4f) << n;
      for (const CPlane& edge : face.edgePlanes) EXPECT_GE(edge.SignedDistance(contact), -0.01f);
    } else {
      // The distance of a point on the face is the root of float noise.
      EXPECT_LE(face.Distance(contact), 5e-3f) << n;
    }
  }
  EXPECT_GT(contacts, 1000);
  EXPECT_GT(misses, 1000);
}

}  // namespace
