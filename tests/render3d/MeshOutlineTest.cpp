#include <gtest/gtest.h>

#include <cstring>

#include "display/Surface.h"
#include "render3d/DebugDraw3D.h"
#include "render3d/MeshPipeline.h"
#include "tests/render3d/MeshFixture.h"

using namespace meshtest;

namespace {

CFrame3D* const Root = CFrame3D::Root();

// One face in front of the camera at the world origin, wound to face it.
TestMesh OneFace(C3DVector a, C3DVector b, C3DVector c) {
  TestMesh mesh;
  mesh.positions = {a, b, c};
  const Vec n = CrossD(Sub(FromFloat(b), FromFloat(a)), Sub(FromFloat(c), FromFloat(a)));
  if (Dot(n, FromFloat(a)) < 0) {
    mesh.AddFace(0, 1, 2);
  } else {
    mesh.AddFace(0, 2, 1);
  }
  mesh.FinishGroups();
  mesh.box = COrientedBox(C3DVector(0, 0, 20), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 50, 50, 50);
  return mesh;
}

class MeshOutlineTest : public ::testing::Test {
 protected:
  MeshOutlineTest() : pipeline(2048, 2048), surface(640, 480, CPixelFormat(PIXEL_X8R8G8B8)) {
    SetUpCamera(camera);
    camera.SetFarPlane(50.0f);
    pipeline.SetCpuFeatures(0);
    context.surface = &surface;
    context.clip = CRect(0, 0, 639, 479);
    context.colour = 0xFFFFFFFF;
    pipeline.SetOutlineContext(&context);
    std::memset(surface.pixels, 0, 640 * 480 * 4);
  }

  uint32_t Points(const TestMesh& mesh) {
    const MeshView view = mesh.View();
    pipeline.DrawMesh(camera, Root, view, 0x6300000);
    context.count = 0;
    pipeline.DrawOutlinesPerspective(camera, view);
    return context.count;
  }

  int LitPixels() const {
    int lit = 0;
    const uint32_t* p = static_cast<const uint32_t*>(surface.pixels);
    for (int i = 0; i < 640 * 480; ++i) lit += p[i] != 0;
    return lit;
  }

  CCamera camera;
  CMeshPipeline pipeline;
  CMemorySurface surface;
  OutlineContext context;
};

TEST_F(MeshOutlineTest, CutsAtNearAndFarGiveThreeToFivePoints) {
  struct Case {
    const char* what;
    C3DVector a, b, c;
    uint32_t points;
  } const cases[] = {
      {"inside", {0, -1, 5}, {-1, 1, 5}, {1, 1, 6}, 3},
      {"one near", {0, -1, 0.5f}, {-1, 1, 5}, {1, 1, 6}, 4},
      {"two near", {0, -1, 0.5f}, {-1, 1, 0.5f}, {1, 1, 6}, 3},
      {"near and far", {0, -1, 0.5f}, {-1, 1, 60}, {1, 1, 6}, 5},
      {"one far", {0, -1, 60}, {-1, 1, 5}, {1, 1, 6}, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(Points(OneFace(c.a, c.b, c.c)), c.points) << c.what;
  EXPECT_GT(LitPixels(), 0);
}

TEST_F(MeshOutlineTest, NearCutLiesOnTheNearPlane) {
  const TestMesh mesh = OneFace({0, -1, 0.5f}, {-2, 1, 2.5f}, {2, 1, 2.5f});
  ASSERT_EQ(Points(mesh), 4u);
  // The two cut points sit at z = 1 on the edges from the near vertex.
  for (const C3DVector& far : {mesh.positions[1], mesh.positions[2]}) {
    const double t = (1.0 - 0.5) / (far.z - 0.5);
    const double x = 0 + t * far.x, y = -1 + t * (far.y + 1);
    const CPoint expected(static_cast<int>(camera.Cx() + camera.Fx() * x), static_cast<int>(camera.Cy() + camera.Fy() * y));
    bool found = false;
    for (uint32_t i = 0; i < context.count; ++i) {
      found = found || (std::abs(context.points[i].x - expected.x) <= 1 && std::abs(context.points[i].y - expected.y) <= 1);
    }
    EXPECT_TRUE(found) << expected.x << "," << expected.y;
  }
}

TEST_F(MeshOutlineTest, HiddenMeshesDrawNothing) {
  TestMesh mesh = OneFace({500, -1, 5}, {499, 1, 5}, {501, 1, 6});
  mesh.box = COrientedBox(C3DVector(500, 0, 5), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 2, 2, 2);
  const uint32_t examined = DebugMeshPipeline().GetCounters().outlineFacesExamined;
  DrawMeshOutlines(DebugDrawTarget(surface, camera, 0xFFFFFFFF), *Root, mesh.View());
  EXPECT_EQ(LitPixels(), 0);
  EXPECT_EQ(DebugMeshPipeline().GetCounters().outlineFacesExamined, examined);
}

TEST_F(MeshOutlineTest, ParallelCamerasTakeTheParallelDrawer) {
  SetUpCamera(camera, CCamera::kParallel);
  const float focal[2] = {10.0f, 10.0f};
  camera.SetFocalLengths(focal);
  const TestMesh mesh = OneFace({0, -5, 5}, {-5, 5, 5}, {5, 5, 6});
  const uint32_t before = DebugMeshPipeline().GetCounters().outlineFacesDrawn;
  DrawMeshOutlines(DebugDrawTarget(surface, camera, 0xFFFFFFFF), *Root, mesh.View());
  EXPECT_EQ(DebugMeshPipeline().GetCounters().outlineFacesDrawn, before + 1);
  // The corner (0, -5) lands at (cx, cy - 50) whatever its depth.
  EXPECT_NE(static_cast<const uint32_t*>(surface.pixels)[(240 - 50) * 640 + 320], 0u);
}

class DebugDrawTest : public MeshOutlineTest {};

TEST_F(DebugDrawTest, SegmentsReachingBehindTheNearPlaneAreLeftOut) {
  const DebugDrawTarget target(surface, camera, 0xFFFFFFFF);
  DrawLine3D(target, *Root, C3DVector(0, 0, 0.5f), C3DVector(3, 3, 10));
  EXPECT_EQ(LitPixels(), 0);
  DrawLine3D(target, *Root, C3DVector(0, 0, 2), C3DVector(3, 3, 10));
  EXPECT_GT(LitPixels(), 0);
}

TEST_F(DebugDrawTest, AxesNeedAllFourPoints) {
  const DebugDrawTarget target(surface, camera, 0xFFFFFFFF);
  // Turned so that the x axis points back at the camera past the near plane.
  CFrame3D behind(Root, C3DVector(0, 0, 5), CQuaternion(C3DVector(0, 1, 0), static_cast<float>(M_PI / 2)), 1.0f);
  DrawNodeAxes(target, behind, "x");
  EXPECT_EQ(LitPixels(), 0);
  CFrame3D ahead(Root, C3DVector(0, 0, 20), CQuaternion(), 1.0f);
  DrawNodeAxes(target, ahead, "x");
  EXPECT_GT(LitPixels(), 0);
}

TEST_F(DebugDrawTest, FacesEdgeOnToTheViewAreNotDrawn) {
  const DebugDrawTarget target(surface, camera, 0xFFFFFFFF);
  TestMesh mesh = OneFace({0, -1, 5}, {-1, 1, 5}, {1, 1, 6});
  // A normal perpendicular to the view vector from the camera to the first corner.
  const C3DVector& v = mesh.positions[mesh.indices[0]];
  mesh.planes[0] = {v.z, 0.0f, -v.x, 0.0f};
  DrawMeshFace(target, *Root, mesh.View(), 0);
  EXPECT_EQ(LitPixels(), 0);
  mesh = OneFace({0, -1, 5}, {-1, 1, 5}, {1, 1, 6});
  DrawMeshFace(target, *Root, mesh.View(), 0);
  EXPECT_GT(LitPixels(), 0);
}

}  // namespace
