/*
 * Checks how axis-aligned and oriented boxes are carried between node spaces, and how one box is
 * fitted around the vertices of several parts. An axis-aligned box is bounded anew after a turn
 * and may grow, whereas an oriented box turns with its frame and keeps its shape. The tests
 * therefore expect growth from the first kind and a round trip from the second, apart from zero
 * extents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math3d/FrameBoxes.h"
#include "tests/math3d/MathExpect.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
CFrame3D* const Root = CFrame3D::Root();

CBoundingBox Box(const C3DVector& min, const C3DVector& max) {
  CBoundingBox box;
  box.min = min;
  box.max = max;
  return box;
}

TEST(TransformBox, RotatedUnitBoxGrows) {
  const CFrame3D node(Root, C3DVector(10, 0, 0), CQuaternion(C3DVector(0, 0, 1), kPi / 4), 1.0f);
  CBoundingBox out;
  TransformBoxToWorld(out, node, Box({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
  // The corner (0.5, 0.5) lies sqrt(2) / 2 from the z axis and turns onto a coordinate axis, so
  // the bounds reach that far in x and y.
  const float half = std::sqrt(2.0f) / 2.0f;
  EXPECT_TRUE(VectorNear(out.min, {10 - half, -half, -0.5f}));
  EXPECT_TRUE(VectorNear(out.max, {10 + half, half, 0.5f}));
  CBoundingBox back;
  // Turning a square of half size 0.707 back by 45 degrees widens its bounds to 0.707 * 1.414 = 1.
  TransformBoxToLocal(back, node, out);
  EXPECT_TRUE(VectorNear(back.max, {1, 1, 0.5f}, 1e-5f));  // re-bounded again: larger still
}

TEST(TransformBox, BetweenAFrameAndItselfIsTheBox) {
  const CFrame3D node(Root, C3DVector(1, 2, 3), CQuaternion(C3DVector(1, 1, 0), 0.6f), 2.0f);
  const CBoundingBox box = Box({-1, 0, 2}, {3, 1, 5});
  CBoundingBox out;
  // Passing through an axis-aligned world box would enlarge the box in this tilted frame, so
  // getting it back unchanged calls for one direct transform.
  TransformBoxBetweenFrames(out, node, node, box);
  EXPECT_TRUE(VectorNear(out.min, box.min, 1e-5f));
  EXPECT_TRUE(VectorNear(out.max, box.max, 1e-5f));
}

TEST(TransformOrientedBox, RoundTripAndScaleRule) {
  const CFrame3D node(Root, C3DVector(1, -2, 3), CQuaternion(C3DVector(0, 1, 1), 1.1f), 2.0f);
  const COrientedBox box(C3DVector(0.5f, 0, 1), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1.0f, 0.0f, 3.0f);
  COrientedBox world;
  TransformOrientedBoxToWorld(world, node, box);
  EXPECT_TRUE(VectorNear(world.centre, node.LocalToWorld(box.centre)));
  EXPECT_TRUE(VectorNear(world.axis[1], RotateVector(node.WorldRotation(), {0, 1, 0})));
  EXPECT_EQ(world.extent[0], 2.0f);
  EXPECT_EQ(world.extent[1], 2.0f);  // 0 stands for 1.0, times the scale
  EXPECT_FLOAT_EQ(world.radius, std::sqrt(4.0f + 4.0f + 36.0f));
  COrientedBox local;
  TransformOrientedBoxToLocal(local, node, world);
  EXPECT_TRUE(VectorNear(local.centre, box.centre, 1e-5f));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(VectorNear(local.axis[i], box.axis[i], 1e-5f));
  // The extent of 0 does not come back: it left as 1 * 2 = 2 and returns as 2 / 2 = 1.
  EXPECT_EQ(local.extent[0], 1.0f);
  EXPECT_EQ(local.extent[1], 1.0f);
  EXPECT_EQ(local.extent[2], 3.0f);

  const CFrame3D other(Root, C3DVector(0, 5, 0), CQuaternion(C3DVector(1, 0, 0), 0.3f), 4.0f);
  COrientedBox between;
  TransformOrientedBoxBetweenFrames(between, other, node, box);
  COrientedBox viaWorld;
  // No bounding takes place on either route, so the direct transform and the one through the world
  // must agree.
  TransformOrientedBoxToLocal(viaWorld, other, world);
  EXPECT_TRUE(VectorNear(between.centre, viaWorld.centre, 1e-5f));
  EXPECT_TRUE(VectorNear(between.axis[2], viaWorld.axis[2], 1e-5f));
  EXPECT_FLOAT_EQ(between.extent[2], 3.0f * 2.0f / 4.0f);
}

// A world box taken into a node's space and back: centre and axes come back,
// the extents too except a 0, which comes back as 1.0.
TEST(TransformOrientedBox, ToLocalThenToWorldRestoresTheBox) {
  // Has to outlive the table and the nodes made from it, which refer to it by address.
  CFrame3D parent(Root, C3DVector(0, 1, 0), CQuaternion(C3DVector(0, 0, 1), kPi / 2), 3.0f);
  struct Case {
    const char* why;
    CFrame3D* parent;
    C3DVector position;
    CQuaternion rotation;
    float scale;
  };
  const Case cases[] = {
      {"turned, scale 2", Root, {1, -2, 3}, CQuaternion(C3DVector(0, 1, 1), 1.1f), 2.0f},
      {"scale 0.5", Root, {-4, 0, 2}, CQuaternion(C3DVector(1, 0, 0), -0.7f), 0.5f},
      {"under a scaled, turned parent",
       &parent,
       {2, 0, 0},
       CQuaternion(C3DVector(1, 1, 1), 2.0f),
       0.25f},
  };
  const COrientedBox box(C3DVector(0.5f, -1, 2), {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 1.5f, 0.0f, 4.0f);
  for (const Case& c : cases) {
    const CFrame3D node(c.parent, c.position, c.rotation, c.scale);
    COrientedBox local, back;
    TransformOrientedBoxToLocal(local, node, box);
    TransformOrientedBoxToWorld(back, node, local);
    EXPECT_TRUE(VectorNear(back.centre, box.centre, 1e-4f)) << c.why;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(VectorNear(back.axis[i], box.axis[i], 1e-5f)) << c.why;
    EXPECT_FLOAT_EQ(back.extent[0], 1.5f) << c.why;
    // The 0 is read as 1.0 on the way in: with scale 2 the local extent is 1 / 2 = 0.5, and 0.5 *
    // 2 gives 1 on the way out.
    EXPECT_FLOAT_EQ(back.extent[1], 1.0f) << c.why;
    EXPECT_FLOAT_EQ(back.extent[2], 4.0f) << c.why;
  }
}

TEST(ComputePartsBox, PartsInTheReferenceSpace) {
  const CFrame3D reference(Root, C3DVector(), CQuaternion(), 1.0f);
  const CFrame3D a(Root, C3DVector(10, 0, 0), CQuaternion(), 1.0f);
  const CFrame3D b(Root, C3DVector(0, 0, 0), CQuaternion(C3DVector(0, 0, 1), kPi / 2), 2.0f);
  const CFrame3D empty(Root, C3DVector(100, 100, 100), CQuaternion(), 1.0f);
  // The counts hand out vertices in order. a takes two, giving (10, 0, 0) and (11, 1, 1), and b
  // takes (1, 0, 0), which becomes (0, 2, 0). The bounds are therefore 0..11, 0..2 and 0..1. An
  // empty part that added its own origin would push them to 100.
  const std::vector<C3DVector> vertices = {{0, 0, 0}, {1, 1, 1}, {1, 0, 0}};
  COrientedBox out;
  // The empty part takes no vertex: b gets the third one.
  ComputePartsBox(out, reference, {&a, &empty, &b}, vertices, {2, 0, 1});
  EXPECT_TRUE(VectorNear(out.centre, {5.5f, 1.0f, 0.5f}));
  EXPECT_FLOAT_EQ(out.extent[0], 5.5f);
  EXPECT_FLOAT_EQ(out.extent[1], 1.0f);
  EXPECT_EQ(out.axis[2], C3DVector(0, 0, 1));
  // Counts running past the vertex array stop at its end.
  ComputePartsBox(out, reference, {&a, &b}, vertices, {2, 500});
  EXPECT_TRUE(VectorNear(out.centre, {5.5f, 1.0f, 0.5f}));
}

}  // namespace
