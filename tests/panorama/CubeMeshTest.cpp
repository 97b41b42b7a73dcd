/*
 * Tests how a textured cube around the camera is clipped, mapped and drawn. One part counts the
 * corners left after near plane clipping, one checks the texture coordinate inset, and two draw
 * whole cubes: in software, comparing pixels with the texel that the cube camera picks, and
 * through a recording device, inspecting the draw calls and render states. In the software test
 * the renderer and face size are set before drawing, and each draw sits between the start and end
 * of a frame.
 */
#include "panorama/CubeMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "math3d/Camera.h"
#include "panorama/CubeCamera.h"
#include "panorama/WarpRasterizer.h"
#include "platform/d3d/RecordingDevice.h"
#include "render3d/Renderer3D.h"

namespace {

// Derives from the mesh base to call its projection steps directly. The view is prepared before
// the face is projected, and the count is 0 when nothing of the face is left in front of the near
// plane.
class ProjectionProbe : public CCubeMeshBase {
 public:
  int CornersOf(const CCamera& view, int face) {
    PrepareView(view);
    FacePolygon polygon;
    ProjectFace(view, face, polygon);
    return polygon.count;
  }
};

CCamera MakeView(int width, int height) {
  CCamera view;
  const float centre[2] = {float(width) / 2, float(height) / 2};
  view.SetProjectionCenter(centre);
  view.SetViewportRect(CRect(0, 0, width - 1, height - 1));
  view.SetFieldOfView(1.3f, width, height, 4, 3);
  return view;
}

void Look(CCamera& view, const C3DVector& direction, const C3DVector& up) {
  view.Frame().SetRotation(CFrame3D::Root(), CQuaternion(direction, up));
}

// Cutting replaces the corners behind the plane by two new ones where the outline crosses it. One
// corner behind leaves 3 + 2 = 5, two leave 2 + 2 = 4, and three leave 1 + 2 = 3.
TEST(CubeMesh, TheNearPlaneCutsFacesToFiveFourOrThreeCorners) {
  ProjectionProbe mesh;
  CCamera view = MakeView(64, 48);
  EXPECT_EQ(mesh.CornersOf(view, 0), 4) << "ahead";
  EXPECT_EQ(mesh.CornersOf(view, 1), 0) << "behind";
  EXPECT_EQ(mesh.CornersOf(view, 5), 4) << "two corners behind";
  const float third = 1.0f / std::sqrt(3.0f);
  // Along (1, 1, 1) a cube corner lies in front when its coordinates sum to more than zero. Face 0
  // (z = 1) then loses only (-1, -1, 1), while face 1 (z = -1) keeps only (1, 1, -1).
  Look(view, C3DVector(third, third, third), C3DVector(0, -1, 0));
  EXPECT_EQ(mesh.CornersOf(view, 0), 5) << "one corner behind";
  EXPECT_EQ(mesh.CornersOf(view, 1), 3) << "three corners behind";
}

TEST(CubeMesh, TextureCoordinatesStayOneTexelInside) {
  CCubeMesh mesh;
  mesh.SetFaceSize(512);
  // One texel of 512 is 1 / 512 = 0.001953125, and the far side is 511 / 512 = 0.998046875.
  EXPECT_EQ(mesh.GetTexCoord(0).u, 0.001953125f);
  EXPECT_EQ(mesh.GetTexCoord(0).v, 0.998046875f);
  CCubeMeshD3D hardware;
  hardware.SetTextureArea(1024, 768);
  EXPECT_FLOAT_EQ(hardware.GetTexCoord(3).u, 1.0f / 768);
  // The face covers 768 of the 1024 texels across, so u ends at 0.75, less the inset.
  EXPECT_FLOAT_EQ(hardware.GetTexCoord(1).u, 0.75f - 1.0f / 768);
}

// Six faces whose texels say which face and texel they are.
class DrawnCube : public ::testing::Test {
 protected:
  static constexpr int kFace = 64;
  static constexpr int kWidth = 160, kHeight = 120;

  void SetUp() override {
    for (int face = 0; face < 6; ++face) {
      surfaces.push_back(std::make_unique<CMemorySurface>(kFace, kFace, CPixelFormat(PIXEL_X8R8G8B8)));
      auto* texels = static_cast<uint32_t*>(surfaces.back()->pixels);
      // The top byte holds the face plus one, then twelve bits of y and twelve of x: face 5, y 3,
      // x 7 is 0x06003007. Adding one keeps every texel different from the cleared screen.
      for (int y = 0; y < kFace; ++y)
        for (int x = 0; x < kFace; ++x) texels[y * kFace + x] = uint32_t(face + 1) << 24 | uint32_t(y) << 12 | uint32_t(x);
      faces[face] = surfaces.back().get();
    }
    mesh.SetRenderer(&warp);
    mesh.SetFaceSize(kFace);
  }

  void DrawInto(CMemorySurface& screen, const CCamera& view) {
    // Clearing to zero lets the test tell unwritten pixels from drawn ones.
    std::fill_n(static_cast<uint32_t*>(screen.pixels), kWidth * kHeight, 0u);
    warp.SetClipRect(CRect(0, 0, kWidth - 1, kHeight - 1));
    warp.SetDestination(&screen);
    warp.SetZBuffer(nullptr);
    warp.BeginFrame();
    mesh.Draw(view, faces);
    warp.EndFrame();
  }

  // Owns the six surfaces; the faces array only points into it, in face order.
  std::vector<std::unique_ptr<CMemorySurface>> surfaces;
  CSurface* faces[6] = {};
  CWarpRasterizer warp;
  CCubeMesh mesh;
};

TEST_F(DrawnCube, EveryScreenPixelShowsTheTexelTheCubeCameraPicks) {
  CMemorySurface screen(kWidth, kHeight, CPixelFormat(PIXEL_X8R8G8B8));
  CCamera view = MakeView(kWidth, kHeight);
  CCubeCamera cube(kFace);
  const float half = std::sqrt(0.5f), third = 1.0f / std::sqrt(3.0f);
  // A centreFace of -1 marks views along a cube edge or corner, where rounding may give the centre
  // pixel to any adjoining face.
  const struct {
    C3DVector direction, up;
    int centreFace;
  } views[] = {
      {{0, 0, 1}, {0, -1, 0}, 0},  {{0, 0, -1}, {0, -1, 0}, 1},         {{0, -1, 0}, {0, 0, -1}, 2},
      {{0, 1, 0}, {0, 0, 1}, 3},   {{-1, 0, 0}, {0, -1, 0}, 4},         {{1, 0, 0}, {0, -1, 0}, 5},
      {{half, 0, half}, {0, -1, 0}, -1}, {{third, -third, third}, {0, -1, 0}, -1},
  };
  for (const auto& v : views) {
    Look(view, v.direction, v.up);
    DrawInto(screen, view);
    const auto* pixels = static_cast<const uint32_t*>(screen.pixels);
    if (v.centreFace >= 0) {
      EXPECT_EQ(int(pixels[kHeight / 2 * kWidth + kWidth / 2] >> 24) - 1, v.centreFace);
    }
    int far = 0;
    for (int y = 0; y < kHeight; y += 3)
      for (int x = 0; x < kWidth; x += 3) {
        const uint32_t drawn = pixels[y * kWidth + x];
        ASSERT_NE(drawn, 0u) << "the cube covers the screen; unwritten at " << x << "," << y;
        const CFacePoint picked = cube.ScreenToFace(view, x, y);
        const int face = int(drawn >> 24) - 1, tx = int(drawn & 0xFFF), ty = int(drawn >> 12 & 0xFFF);
        // Near a face border the two paths may pick different neighbouring faces, and the drawn
        // coordinates are inset, so those samples are left out.
        const bool onEdge = picked.x <= 1 || picked.y <= 1 || picked.x >= kFace - 2 || picked.y >= kFace - 2;
        if (onEdge) continue;
        if (face != picked.face || std::abs(tx - picked.x) > 1 || std::abs(ty - picked.y) > 1) ++far;
      }
    EXPECT_EQ(far, 0) << "view along " << v.direction.x << "," << v.direction.y << "," << v.direction.z;
  }
}

TEST(CubeMeshD3D, EachFaceIsOneListDrawnWithDepthTestingOffAndRestored) {
  plat::RecordingDevice device;
  // Both states start at 1 so that the mesh has something to switch off and put back.
  device.SetRenderState(plat::D3DRS_ZENABLE, 1);
  device.SetRenderState(plat::D3DRS_ZWRITEENABLE, 1);
  CRenderer3D batch;
  CRendererSetup setup;
  setup.device = &device;
  setup.screenWidth = 64;
  setup.screenHeight = 48;
  batch.InitDevice(setup);
  device.ClearLog();
  CCubeMeshD3D mesh;
  mesh.SetRenderer(&batch);
  mesh.SetTextureArea(1024, 768);
  CSurface* faces[6] = {};
  CCamera view = MakeView(64, 48);
  mesh.Draw(view, faces);
  const auto draws = device.Draws();
  ASSERT_EQ(draws.size(), 5u) << "face 0 ahead and the four side faces cut to quads; face 1 behind";
  for (const auto* draw : draws) {
    // A quad is sent as two separate triangles, six vertices.
    EXPECT_EQ(draw->vertices.size(), 6u);
    EXPECT_EQ(draw->state.render[plat::D3DRS_ZENABLE], 0u);
    EXPECT_EQ(draw->state.render[plat::D3DRS_ALPHAFUNC], plat::D3DCMP_GREATEREQUAL);
    EXPECT_EQ(draw->state.Stage0(plat::D3DTSS_COLOROP), plat::D3DTOP_SELECTARG1);
  }
  EXPECT_FLOAT_EQ(draws[0]->vertices[0].rhw, 0.1f);
  EXPECT_FLOAT_EQ(draws[0]->vertices[0].z, 0.9f);
  EXPECT_EQ(device.GetRenderState(plat::D3DRS_ZENABLE), 1u);
  EXPECT_EQ(device.GetRenderState(plat::D3DRS_ZWRITEENABLE), 1u);
}

}  // namespace
