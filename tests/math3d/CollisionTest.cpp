#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math3d/Collision.h"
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
      {"face without flag 8", {3.3f, 0, 0}, 4, 0, {3.3f, 0, 0}},
      {"face", {3.3f, 0, 0}, 8, 9, {3, 0, 0}},
      {"edge", {3.3f, 1.3f, 0}, 4, 5, {3, 1, 0}},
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

// Two triangles covering the square (0, 0)-(2, 2) at z = 0, facing +z.
class MeshFaceTest : public ::testing::Test {
 protected:
  MeshFaceTest() {
    for (int f = 0; f < 2; ++f) {
      const C3DVector& v0 = vertices[indices[3 * f]];
      const C3DVector n = Cross(vertices[indices[3 * f + 1]] - v0, vertices[indices[3 * f + 2]] - v0).Normalized();
      facePlanes[f] = {n, DotProduct(n, v0)};
      for (int i = 0; i < 3; ++i) {
        const C3DVector& a = vertices[indices[3 * f + i]];
        const C3DVector& b = vertices[indices[3 * f + (i + 1) % 3]];
        const C3DVector inward = Cross(n, b - a).Normalized();
        edgePlanes[3 * f + i] = {inward, DotProduct(inward, a)};
      }
    }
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
  EXPECT_EQ(IntersectSegmentMeshFace(out, {1.5f, 0.5f, 1}, {1.5f, 0.5f, 0.5f}, mesh, 0, 3).code, 0u);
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

}  // namespace
