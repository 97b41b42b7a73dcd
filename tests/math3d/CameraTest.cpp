#include <gtest/gtest.h>

#include <cmath>

#include "math3d/Camera.h"
#include "math3d/DbCamera.h"
#include "tests/math3d/MathExpect.h"

namespace {

CFrame3D* const Root = CFrame3D::Root();

// The default camera on a 640x480 viewport centred at (320, 240).
class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    const float centre[2] = {320.0f, 240.0f};
    camera.SetProjectionCenter(centre);
    camera.SetViewportRect(CRect(0, 0, 639, 479));
  }
  CCamera camera;
};

TEST_F(CameraTest, Defaults) {
  CCamera fresh;
  EXPECT_FLOAT_EQ(fresh.Fx(), 409.5813f);
  EXPECT_FLOAT_EQ(fresh.Fy(), 409.5813f);
  EXPECT_EQ(fresh.Near(), 1.0f);
  EXPECT_EQ(fresh.Far(), 32000.0f);
  EXPECT_EQ(fresh.EyeFar(), 32000.0f);
  EXPECT_EQ(fresh.ProjectionMode(), CCamera::kPerspective);
  EXPECT_EQ(fresh.Cx(), 0.0f);
  EXPECT_EQ(fresh.Viewport().right, 0);
  EXPECT_EQ(fresh.Frame().Parent(), Root);
}

TEST_F(CameraTest, ProjectsThroughTheFocalLength) {
  EXPECT_TRUE(VectorNear(camera.Project(C3DVector(0, 0, 10)), C3DVector(320, 240, 0.1f)));
  EXPECT_TRUE(
      VectorNear(camera.Project(C3DVector(1, 0, 1)), C3DVector(729.5813f, 240, 1.0f), 1e-3f));
}

TEST_F(CameraTest, UnprojectInvertsProject) {
  CTestRandom random(5);
  for (int mode : {CCamera::kPerspective, CCamera::kParallel}) {
    camera.SetProjectionMode(mode);
    for (int i = 0; i < 50; ++i) {
      C3DVector p = random.Vector(50.0f);
      p.z = random.Uniform(1.0f, 500.0f);
      const C3DVector back = camera.Unproject(camera.Project(p));
      EXPECT_TRUE(VectorNear(back, p, 1e-3f * p.z)) << mode;
    }
  }
  camera.SetProjectionMode(16);
  EXPECT_EQ(camera.Project(C3DVector(1, 2, 3)), C3DVector());
  EXPECT_EQ(camera.Unproject(C3DVector(1, 2, 3)), C3DVector());
}

TEST_F(CameraTest, SettersAndTheirDependents) {
  camera.SetNearPlane(0.5f);
  EXPECT_EQ(camera.Near(), 1.0f);
  camera.SetNearPlane(10.0f);
  camera.SetFarPlane(1000.0f);
  EXPECT_NEAR(camera.DepthScale() - camera.DepthOffset() / 10.0f, 0.0f, 1e-6f);
  EXPECT_NEAR(camera.DepthScale() - camera.DepthOffset() / 1000.0f, 1.0f, 1e-6f);
  // A transformed vertex lands where Project puts the point, with the depth
  // value 0 at the near plane and 1 at the far one.
  for (const float z : {10.0f, 1000.0f}) {
    const C3DVector point(3.0f, -2.0f, z);
    float vertex[4];
    camera.ProjectVertex(vertex, point);
    const C3DVector projected = camera.Project(point);
    EXPECT_FLOAT_EQ(vertex[0], projected.x);
    EXPECT_FLOAT_EQ(vertex[1], projected.y);
    EXPECT_NEAR(vertex[2], z == 10.0f ? 0.0f : 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(vertex[3], 1.0f / z);
  }

  const float fx = camera.Fx();
  camera.SetFieldOfView(0.5f, -1, 0, 0, 0);
  EXPECT_EQ(camera.ViewportWidth(), 640);
  EXPECT_EQ(camera.AspectHeight(), 3);
  EXPECT_NE(camera.Fx(), fx);
  EXPECT_FLOAT_EQ(camera.Fx(), 640.0f / (2.0f * std::tan(0.25f)));
  // A wider viewport than its display aspect stretches fy.
  camera.SetViewportHeight(400);
  EXPECT_FLOAT_EQ(camera.Fy(), camera.Fx() * (640.0f / 400.0f) / (4.0f / 3.0f));
  camera.SetProjectionMode(CCamera::kParallel);
  EXPECT_FLOAT_EQ(camera.Fx(), 1.0f / (2.0f * std::tan(0.25f)));
  const float focal[2] = {2.0f, 3.0f};
  camera.SetFocalLengths(focal);
  EXPECT_EQ(camera.InvFy(), 1.0f / 3.0f);
}

TEST_F(CameraTest, ClassifyPointKeepsAOnePixelMargin) {
  const float edge = (0.0f - 320.0f - 1.0f) / camera.Fx();
  const float justInside = (-0.5f - 320.0f) / camera.Fx();
  struct Case {
    C3DVector p;
    uint32_t code;
  };
  const Case cases[] = {
      {{justInside, 0, 1}, 0},  {{edge * 1.001f, 0, 1}, kOutLeft},
      {{0, 0, 0.5f}, kOutNear}, {{-10, 0, 0.5f}, kOutNear | kOutLeft},
      {{0, 0, 40000}, kOutFar}, {{100, 100, 10}, kOutRight | kOutBottom},
      {{0, -100, 10}, kOutTop},
  };
  for (const Case& c : cases) EXPECT_EQ(camera.ClassifyPoint(c.p), c.code) << c.p.x << " " << c.p.z;
}

TEST_F(CameraTest, ClassifySphere) {
  struct Case {
    C3DVector centre;
    float radius;
    uint32_t code;
  };
  const Case cases[] = {
      {{0, 0, 100}, 1, 0},
      {{0, 0, 1.5f}, 0.5f, kOutNear},              // touches the near plane from beyond it
      {{0, 0, 31995}, 5, 0},                       // touches the far plane from before it
      {{0, 0, 1}, 0.5f, kOutNear},                 // its centre on the near plane
      {{0, 0, 0.5f}, 0.5f, kOutsideAll},           // touches the near plane from nearer
      {{0, 0, 0.5f}, 0.4f, kOutsideAll},           // wholly nearer than near
      {{-1, 0, 1.5f}, 0.6f, kOutNear | kOutLeft},  // straddles near and the left side
      {{0, 0, 31999}, 5, kOutFar},
      {{0, 0, 32010}, 5, kOutsideAll},
      {{-1000, 0, 100}, 10, kOutsideAll},  // wholly beyond the left plane
      {{0, 0, 100}, 200, kOutNear | kOutLeft | kOutRight | kOutTop | kOutBottom},
  };
  for (const Case& c : cases)
    EXPECT_EQ(camera.ClassifySphere(c.centre, c.radius), c.code) << c.centre.x;
  camera.SetProjectionMode(CCamera::kParallel);
  const float focal[2] = {10.0f, 10.0f};
  camera.SetFocalLengths(focal);
  EXPECT_EQ(camera.ClassifySphere(C3DVector(0, 0, 10), 1), 0u);
  EXPECT_EQ(camera.ClassifySphere(C3DVector(-32.5f, 0, 10), 1), kOutLeft);  // sx -5, reaches 5
  EXPECT_EQ(camera.ClassifySphere(C3DVector(-40, 0, 10), 1), kOutsideAll);
}

TEST_F(CameraTest, ClassifyOrientedBox) {
  const COrientedBox unit(C3DVector(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 1, 1, 1);
  CFrame3D node(Root, C3DVector(0, 0, 50), CQuaternion(), 1.0f);
  EXPECT_EQ(camera.ClassifyNodeBox(node, unit), 0u);
  node.SetPosition(Root, C3DVector(0, 0, 1.5f));
  EXPECT_EQ(camera.ClassifyNodeBox(node, unit) & kOutNear, kOutNear);
  node.SetPosition(Root, C3DVector(0, 0, -5));
  EXPECT_EQ(camera.ClassifyNodeBox(node, unit), kOutsideAll);
  node.SetPosition(Root, C3DVector(-500, 0, 50));
  EXPECT_EQ(camera.ClassifyNodeBox(node, unit), kOutsideAll);
  // The camera turned half round sees the box behind it.
  node.SetPosition(Root, C3DVector(0, 0, -50));
  camera.Frame().SetRotation(Root, CQuaternion(C3DVector(0, 1, 0), 3.14159265f));
  EXPECT_EQ(camera.ClassifyNodeBox(node, unit), 0u);
}

TEST_F(CameraTest, ClassifyNodeSegmentSphere) {
  CFrame3D node(Root, C3DVector(0, 0, 50), CQuaternion(), 2.0f);
  EXPECT_EQ(camera.ClassifyNodeSegmentSphere(node, {{-1, 0, 0}, {1, 0, 0}}), 0u);
  // Radius 1 (zero length) times scale 2 reaches the near plane from z = 2.5.
  node.SetPosition(Root, C3DVector(0, 0, 2.5f));
  EXPECT_EQ(camera.ClassifyNodeSegmentSphere(node, {{}, {}}) & kOutNear, kOutNear);
}

// A node whose world scale is 0 (a child of the root set to scale 0) counts
// as scale 1 for the sphere around a segment: the same outcodes as at scale
// 1, not those of the bare midpoint.
TEST_F(CameraTest, ClassifyNodeSegmentSphereTakesAZeroScaleAsOne) {
  struct Case {
    const char* why;
    C3DVector where;
    float halfLength;
    uint32_t code;
  };
  const Case cases[] = {
      {"inside", {0, 0, 50}, 1.0f, 0},
      {"reaching the near plane (the midpoint alone would not)", {0, 0, 1.9f}, 0.92f, kOutNear},
      {"wholly beyond the left plane", {-1000, 0, 100}, 1.0f, kOutsideAll},
  };
  for (const Case& c : cases) {
    for (float scale : {1.0f, 0.0f}) {
      CFrame3D node(Root, c.where, CQuaternion(), scale);
      EXPECT_EQ(node.WorldScale(), scale);
      const CPointPair segment{{-c.halfLength, 0, 0}, {c.halfLength, 0, 0}};
      EXPECT_EQ(camera.ClassifyNodeSegmentSphere(node, segment), c.code) << c.why << " " << scale;
    }
  }
}

// Parallel mode classifies a box by its sphere, radius times the relative
// scale. With the box's node at world scale 0, which the placement counts as
// 1, the radius is counted at 1 too: no box with a corner inside the
// frustum is reported wholly outside.
TEST_F(CameraTest, ParallelBoxUnderAZeroScaleNodeIsNeverCulledWhileVisible) {
  camera.SetProjectionMode(CCamera::kParallel);
  const float focal[2] = {10.0f, 10.0f};
  camera.SetFocalLengths(focal);
  const COrientedBox box(C3DVector(), {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 3, 1, 2);
  CTestRandom random(9);
  int visible = 0, culled = 0;
  for (int n = 0; n < 400; ++n) {
    C3DVector where = random.Vector(40.0f);
    where.z = random.Uniform(-3.0f, 30.0f);
    CFrame3D node(Root, where, random.Rotation(), 0.0f);
    const CFrameTransform placement(&camera.Frame(), &node, CFrameTransform::kFull);
    const uint32_t code = camera.ClassifyOrientedBox(placement, box);
    bool cornerInside = false;
    for (int k = 0; k < 8; ++k) {
      C3DVector corner = box.centre;
      for (int i = 0; i < 3; ++i)
        corner += box.axis[i] * (k >> i & 1 ? 1.0f : -1.0f) * box.extent[i];
      cornerInside = cornerInside || camera.ClassifyPoint(placement.Apply(corner)) == 0;
    }
    if (cornerInside) {
      ++visible;
      EXPECT_NE(code, kOutsideAll) << n;
    }
    if (code == kOutsideAll) ++culled;
  }
  EXPECT_GT(visible, 40);
  EXPECT_GT(culled, 40);
}

TEST_F(CameraTest, EyePointModes) {
  camera.SetEyePoint(C3DVector(0, 0, -10));
  camera.SetProjectionMode(CCamera::kEyePoint);
  // The far value starts at its default, so mode 4 places the far plane from it.
  EXPECT_EQ(camera.Far(), -10.0f - 32000.0f);
  camera.SetProjectionMode(CCamera::kEyePointKeepFar);
  EXPECT_EQ(camera.Far(), -10.0f - 32000.0f);
  camera.SetFarPlane(500.0f);
  EXPECT_EQ(camera.Far(), 500.0f);
  EXPECT_EQ(camera.EyeFar(), 500.0f);
  // A point at depth 0 projects where the perspective camera would at depth 10
  // seen from the eye.
  const C3DVector s = camera.Project(C3DVector(1, 0, 0));
  EXPECT_NEAR(s.x, 320.0f + camera.Fx(), 1e-3f);
}

TEST_F(CameraTest, ProjectThroughCamera) {
  CFrame3D node(Root, C3DVector(0, 0, 10), CQuaternion(), 1.0f);
  CPointHit hit;
  ProjectThroughCamera(hit, camera, node, C3DVector(1, 0, 0));
  EXPECT_TRUE(hit.hit);
  EXPECT_TRUE(VectorNear(hit.point, C3DVector(320.0f + camera.Fx() / 10.0f, 240, 0.1f), 1e-3f));
  ProjectThroughCamera(hit, camera, node, C3DVector(0, 0, -9.5f));
  EXPECT_FALSE(hit.hit);
  EXPECT_EQ(hit.point, C3DVector(0, 0, -9.5f));
}

TEST(SetCameraFromDbRecord, AppliesTheRecord) {
  CCamera camera;
  CDbCamera record;
  record.name = "Cam01";
  record.rotation = CQuaternion(C3DVector(0, 1, 0), 0.5f);
  record.position = C3DVector(1, 2, 3);
  record.fieldOfView = 1.0f;
  record.nearDistance = 0.25f;
  record.farDistance = 900.0f;
  SetCameraFromDbRecord(record, camera);
  EXPECT_EQ(camera.Name(), "Cam01");
  EXPECT_EQ(camera.FieldOfView(), 1.0f);
  EXPECT_EQ(camera.ViewportWidth(), 640);
  EXPECT_EQ(camera.Near(), 1.0f);
  EXPECT_EQ(camera.Far(), 900.0f);
  EXPECT_TRUE(VectorNear(camera.Frame().GetPosition(CFrame3D::Root()), C3DVector(1, 2, 3)));
  EXPECT_TRUE(QuaternionNear(camera.Frame().GetRotation(CFrame3D::Root()), record.rotation));
}

}  // namespace
