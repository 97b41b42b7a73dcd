#include <gtest/gtest.h>

#include <algorithm>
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

// In the eye-point modes the frustum test passes every sphere, so the camera
// can sit inside the sphere's horizontal or vertical circle, where the
// tangents do not exist. Such a sphere always reaches past the near plane
// (its depth is within r of 0) and gets what a sphere reaching past the near
// plane gets in the perspective mode: no rectangle, 1/near and 1/far.
TEST_F(ScreenRectsTest, CameraInsideTheSpheresCircleGetsTheNearPlaneAnswer) {
  const C3DVector centres[] = {
      {0, 0, 0.5f},  // inside both circles
      {0, 5, 0.5f},  // inside the horizontal circle only
      {5, 0, 0.5f},  // inside the vertical circle only
  };
  const CSphere unit{C3DVector(), 1.0f};
  for (const C3DVector& centre : centres) {
    const CFrame3D node(Root, centre, CQuaternion(), 1.0f);
    CRectDepthRange perspective;
    ComputeSphereScreenRect(perspective, camera, node, unit);
    ExpectRect(perspective.rect, 0, 0, 0, 0);
    for (int mode : {CCamera::kEyePoint, CCamera::kEyePointKeepFar}) {
      second.SetEyePoint(C3DVector(0, 0, -10));
      second.SetProjectionMode(mode);
      CRectDepthRange range;
      ComputeSphereScreenRect(range, second, node, unit);
      ExpectRect(range.rect, 0, 0, 0, 0);
      EXPECT_EQ(range.nearInvZ, perspective.nearInvZ) << centre.y << " " << mode;
      EXPECT_EQ(range.farInvZ, 1.0f / second.Far()) << centre.y << " " << mode;
      EXPECT_TRUE(std::isfinite(range.farInvZ));
    }
  }
  // The eye-point camera does bound a sphere ahead of it.
  const CFrame3D ahead(Root, C3DVector(0, 0, 20), CQuaternion(), 1.0f);
  CRectDepthRange range;
  ComputeSphereScreenRect(range, second, ahead, CSphere{C3DVector(), 2.0f});
  EXPECT_LT(range.rect.left, 320);
  EXPECT_GT(range.rect.right, 320);
  EXPECT_FLOAT_EQ(range.nearInvZ, 1.0f / 18.0f);
}

// Points all over a sphere as the camera (at the world origin, unturned)
// sees them.
struct CSampledSphere {
  float minX = kFloatMax, maxX = -kFloatMax, minY = kFloatMax, maxY = -kFloatMax;
  float minZ = kFloatMax, maxZ = -kFloatMax;
  float smallestCosine = 1.0f;  // of the angle between the centre and a point

  CSampledSphere(const CCamera& camera, const C3DVector& centre, float radius) {
    for (int i = 0; i < 360; ++i) {
      const float theta = 2.0f * std::numbers::pi_v<float> * i / 360.0f;
      for (int j = 0; j <= 180; ++j) {
        const float phi = std::numbers::pi_v<float> * j / 180.0f;
        const C3DVector p = centre + C3DVector(std::sin(phi) * std::cos(theta),
                                               std::sin(phi) * std::sin(theta), std::cos(phi)) *
                                         radius;
        const C3DVector s = camera.Project(p);
        minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        smallestCosine =
            std::min(smallestCosine, DotProduct(p, centre) / (p.Length() * centre.Length()));
      }
    }
  }
};

// A node at world scale 0 or a sphere of radius 0: the rectangle, depths and
// angular size are those of a real sphere around the centre the node gives
// (a node of scale 0 puts every point at its origin), with the radius the
// scale rule gives each routine: the rectangle takes a zero product as 1.0,
// the angular size a zero operand.
TEST_F(ScreenRectsTest, ZeroScaleOrRadiusGivesTheBoundsOfARealSphere) {
  struct Case {
    const char* why;
    float scale, radius;
    float rectRadius, angularRadius;
  };
  const Case cases[] = {
      {"node at scale 0", 0.0f, 2.0f, 1.0f, 2.0f},
      {"radius 0", 2.0f, 0.0f, 2.0f, 2.0f},
      {"both 0", 0.0f, 0.0f, 1.0f, 1.0f},
      {"neither", 2.0f, 1.5f, 3.0f, 3.0f},
  };
  for (const Case& c : cases) {
    const CFrame3D node(Root, C3DVector(1, -0.5f, 20), CQuaternion(), c.scale);
    const CSphere sphere{C3DVector(3, 1, 0), c.radius};
    const C3DVector centre = node.LocalToWorld(sphere.centre);
    CRectDepthRange range;
    ComputeSphereScreenRect(range, camera, node, sphere);
    const CSampledSphere seen(camera, centre, c.rectRadius);
    EXPECT_NEAR(range.rect.left, seen.minX, 1.0f) << c.why;
    EXPECT_NEAR(range.rect.right, seen.maxX, 1.0f) << c.why;
    EXPECT_NEAR(range.rect.top, seen.minY, 1.0f) << c.why;
    EXPECT_NEAR(range.rect.bottom, seen.maxY, 1.0f) << c.why;
    EXPECT_NEAR(range.nearInvZ, 1.0f / seen.minZ, 1e-5f) << c.why;
    EXPECT_NEAR(range.farInvZ, 1.0f / seen.maxZ, 1e-5f) << c.why;

    CAngularSize size;
    NodeSphereAngularSize(size, camera, node, sphere);
    EXPECT_TRUE(size.valid) << c.why;
    EXPECT_NEAR(size.cosine, CSampledSphere(camera, centre, c.angularRadius).smallestCosine, 1e-4f)
        << c.why;
  }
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

// Two views from the same eye whose viewports meet at one column overlap in
// that column; a gap of one column leaves nothing in common.
TEST_F(ScreenRectsTest, ViewportsMeetingAtOneColumnOverlapThere) {
  struct Case {
    CRect viewport;
    bool overlap;
  } const cases[] = {
      {CRect(-100, 0, -1, 479), true},  // its last column is the first one's outer column -1
      {CRect(-100, 0, -2, 479), false},
      {CRect(640, 0, 700, 479), true},
      {CRect(641, 0, 700, 479), false},
  };
  for (const Case& c : cases) {
    second.SetViewportRect(c.viewport);
    CRectHit hit;
    ComputeOverlapRect(hit, camera, second);
    EXPECT_EQ(hit.valid, c.overlap) << c.viewport.left << " " << c.viewport.right;
  }
}

// A view turned so far that one side of the other view lies behind it cuts
// both the top and the bottom edge at its near plane: turned about the
// vertical axis, the rectangle it sees reaches as far above the centre as
// below it (far out, where the cuts project).
TEST_F(ScreenRectsTest, AViewTurnedPastTheOtherCutsBothItsEdgesAtTheNearPlane) {
  for (const float angle : {1.2f, 1.35f, -1.2f, -1.35f}) {
    second.Frame().SetRotation(Root, CQuaternion(C3DVector(0, 1, 0), angle));
    CRectHit hit;
    ProjectViewRect(hit, second, camera, camera.Viewport());
    ASSERT_TRUE(hit.valid) << angle;
    const double above = 240 - hit.rect.top, below = hit.rect.bottom - 240;
    EXPECT_GT(above, 10000) << angle;
    EXPECT_NEAR(above / below, 1.0, 0.01) << angle;
  }
}

}  // namespace
