#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math3d/ScreenRects.h"
#include "tests/math3d/MathExpect.h"

namespace {

CFrame3D* const Root = CFrame3D::Root();

void ExpectRect(const CRect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

class ScreenRectsTest : public ::testing::Test {
 protected:
  ScreenRectsTest() {
    Setup(camera);
    Setup(second);
  }
  static void Setup(CCamera& c) {
    const float centre[2] = {320.0f, 240.0f};
    c.SetProjectionCenter(centre);
    c.SetViewportRect(CRect(0, 0, 639, 479));
  }
  CCamera camera;
  CCamera second;
  const COrientedBox unit{C3DVector(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1};
};

TEST_F(ScreenRectsTest, BoxInsideTheFrustum) {
  const CFrame3D node(Root, C3DVector(0, 0, 10), CQuaternion(), 1.0f);
  CRectHit hit;
  ComputeBoxScreenRect(hit, camera, node, unit);
  ASSERT_TRUE(hit.valid);
  const float f = camera.Fx();
  ExpectRect(hit.rect, static_cast<int>(320 - f / 9) - 1, static_cast<int>(240 - f / 9) - 1,
             static_cast<int>(320 + f / 9) + 1, static_cast<int>(240 + f / 9) + 1);
  CRectDepthHit depth;
  ComputeBoxScreenRectDepth(depth, camera, node, unit);
  EXPECT_FLOAT_EQ(depth.nearestInvZ, 1.0f / 9.0f);
}

TEST_F(ScreenRectsTest, BoxCrossingTheNearPlaneIsClippedThere) {
  camera.SetNearPlane(5.0f);
  const CFrame3D node(Root, C3DVector(0, 0, 5), CQuaternion(), 1.0f);
  CRectDepthHit depth;
  ComputeBoxScreenRectDepth(depth, camera, node, unit);
  ASSERT_TRUE(depth.valid);
  EXPECT_FLOAT_EQ(depth.nearestInvZ, 1.0f / 5.0f);
  // The widest visible part is the cut at depth 5.
  const float f = camera.Fx();
  ExpectRect(depth.rect, static_cast<int>(320 - f / 5) - 1, static_cast<int>(240 - f / 5) - 1,
             static_cast<int>(320 + f / 5) + 1, static_cast<int>(240 + f / 5) + 1);
}

TEST_F(ScreenRectsTest, InvisibleBoxes) {
  for (const C3DVector& where : {C3DVector(0, 0, -10), C3DVector(-5000, 0, 10)}) {
    const CFrame3D node(Root, where, CQuaternion(), 1.0f);
    CRectDepthHit depth;
    ComputeBoxScreenRectDepth(depth, camera, node, unit);
    EXPECT_FALSE(depth.valid);
    EXPECT_EQ(depth.nearestInvZ, -kFloatMax);
    ExpectRect(depth.rect, 0, 0, 0, 0);
  }
}

TEST_F(ScreenRectsTest, OverlapOfCamerasSharingTheirPosition) {
  CRectHit hit;
  ComputeOverlapRect(hit, camera, second);
  ASSERT_TRUE(hit.valid);
  ExpectRect(hit.rect, 0, 0, 639, 479);
  // Turned a quarter to the right: the right part of the viewport.
  second.Frame().SetRotation(Root, CQuaternion(C3DVector(0, 1, 0), 0.5f));
  ComputeOverlapRect(hit, camera, second);
  ASSERT_TRUE(hit.valid);
  EXPECT_GT(hit.rect.left, 100);
  EXPECT_EQ(hit.rect.right, 639);
  // Looking away: nothing in common.
  second.Frame().SetRotation(Root, CQuaternion(C3DVector(0, 1, 0), std::numbers::pi_v<float>));
  EXPECT_FALSE(ComputeOverlapRect(hit, camera, second).valid);
}

TEST_F(ScreenRectsTest, SphereRectangleAndDepths) {
  const CFrame3D node(Root, C3DVector(0, 0, 20), CQuaternion(), 1.0f);
  CRectDepthRange range;
  ComputeSphereScreenRect(range, camera, node, CSphere{C3DVector(), 2.0f});
  // Symmetric about the centre up to the truncation of each side.
  const float reach = camera.Fx() * 2.0f / std::sqrt(400.0f - 4.0f);
  EXPECT_EQ(range.rect.left, static_cast<int>(320 - reach));
  EXPECT_EQ(range.rect.right, static_cast<int>(320 + reach));
  EXPECT_EQ(range.rect.top, static_cast<int>(240 - reach));
  EXPECT_EQ(range.rect.bottom, static_cast<int>(240 + reach));
  EXPECT_FLOAT_EQ(range.nearInvZ, 1.0f / 18.0f);
  EXPECT_FLOAT_EQ(range.farInvZ, 1.0f / 22.0f);
  ComputeSphereScreenRect(range, camera, node, CSphere{C3DVector(0, 0, -30), 2.0f});
  ExpectRect(range.rect, 0, 0, 0, 0);
  EXPECT_EQ(range.nearInvZ, 1.0f);
  EXPECT_EQ(range.farInvZ, 1.0f / 32000.0f);
}

TEST_F(ScreenRectsTest, AngularSize) {
  CAngularSize size;
  SphereAngularSize(size, {}, {0, 0, 2}, 1);
  EXPECT_TRUE(size.valid);
  EXPECT_FLOAT_EQ(size.cosine, std::sqrt(3.0f) / 2.0f);
  EXPECT_FALSE(SphereAngularSize(size, {}, {0, 0, 1}, 1).valid);
  EXPECT_EQ(size.cosine, 0.0f);
  const CFrame3D node(Root, C3DVector(0, 0, 4), CQuaternion(), 2.0f);
  NodeSphereAngularSize(size, camera, node, CSphere{C3DVector(), 1.0f});
  EXPECT_FLOAT_EQ(size.cosine, std::sqrt(3.0f) / 2.0f);
}

}  // namespace
