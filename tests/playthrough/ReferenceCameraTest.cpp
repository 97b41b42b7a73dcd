// A small scene of unlit, untextured meshes drawn by the software mesh
// pipeline through a perspective, a parallel and an eye-point camera, each
// picture compared pixel by pixel with the one the tests' own
// double-precision renderer (ReferenceRenderer.h) makes of the same scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <vector>

#include "render3d/Mesh3D.h"
#include "render3d/Scene3D.h"
#include "render3d/SoftMeshDrawer.h"
#include "tests/playthrough/ReferenceRenderer.h"
#include "tests/raster/RasterTestKit.h"
#include "tests/render3d/MeshFixtures.h"

namespace playthrough {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
// The scene's draw flags: stages, box test, lighting.
constexpr uint32_t kNodeDraw = 0x700000;

// A cube of side 2 around its origin, its faces outward.
CDbMesh Cube() {
  std::vector<C3DVector> corners;
  for (int i = 0; i < 8; ++i) corners.emplace_back(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f);
  // Each side as two triangles whose edges' cross product points outward.
  const uint16_t sides[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<uint16_t> indices;
  for (const auto& s : sides) indices.insert(indices.end(), {s[0], s[1], s[2], s[0], s[2], s[3]});
  return MakeDbMesh(corners, indices);
}

// A square of side 2 in the plane z = 0, seen from -z.
CDbMesh Square() { return MakeDbMesh({{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}}, {0, 1, 2, 2, 1, 3}); }

CDbMesh Triangle() { return MakeDbMesh({{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}}, {0, 1, 2}); }

// Three meshes apart from each other on the screen, each in a colour of its
// own, turned towards -z, where the camera's origin lies, or by `turn` away
// from it.
class ReferenceCamera : public ::testing::Test {
 protected:
  ReferenceCamera() : scene("cameras", nullptr) {}

  void AddMeshes(const CQuaternion& turn = CQuaternion()) {
    // Colours of whole binary fractions: both renderers pack them alike.
    Add(Cube(), {1.0f, 0.25f, 0.125f, 1.0f}, {-7.0f, -1.0f, 40.0f}, turn * CQuaternion(C3DVector(1, 1, 0.3f), 0.7f),
        2.5f);
    Add(Square(), {0.125f, 0.75f, 0.25f, 1.0f}, {6.0f, -4.0f, 30.0f}, turn * CQuaternion(C3DVector(0.2f, 1, 0), 0.6f),
        2.0f);
    Add(Triangle(), {0.25f, 0.5f, 1.0f, 1.0f}, {2.0f, 4.0f, 55.0f}, turn * CQuaternion(C3DVector(1, 0, 0), -0.5f),
        2.5f);
  }

  void Add(const CDbMesh& source, const CFloatColor& colour, const C3DVector& position, const CQuaternion& rotation,
           float scale) {
    auto& material = materials.emplace_back();
    material.Diffuse() = colour;
    auto& mesh = meshes.emplace_back();
    ASSERT_TRUE(mesh.Build(source, kBuildRender));
    mesh.materials = {&material};
    scene.meshNodes.emplace_back(&mesh, &scene.meshRoot, "node", CMatrix3x3(), C3DVector(), 1.0f, 0);
    CFrame3D& frame = scene.meshNodes.back().frame;
    frame.SetPosition(CFrame3D::Root(), position);
    frame.SetRotation(CFrame3D::Root(), rotation);
    frame.SetScale(CFrame3D::Root(), scale);
  }

  // The scene's camera with the projection and focal lengths given, its
  // centre in the middle of the screen.
  CCamera& UseCamera(int mode, float focal) {
    CCamera& camera = scene.camera;
    camera.SetProjectionMode(mode);
    const float centre[2] = {kWidth / 2.0f, kHeight / 2.0f};
    camera.SetProjectionCenter(centre);
    camera.SetViewportRect(CRect(0, 0, kWidth - 1, kHeight - 1));
    const float focals[2] = {focal, focal};
    camera.SetFocalLengths(focals);
    camera.SetNearPlane(1.0f);
    camera.SetFarPlane(1000.0f);
    return camera;
  }

  // The software pipeline's picture of the scene on a 16-bit screen, as
  // 0x00RRGGBB pixels.
  Picture Draw() {
    RasterTarget target(kWidth, kHeight);
    CMeshPipeline pipeline(64, 64, 4);
    CSoftMeshDrawer drawer(pipeline, target.rasterizer);
    drawer.BeginFrame();
    for (CSceneNode& node : scene.meshNodes) drawer.DrawMesh(scene.camera, node.frame, *node.mesh, kNodeDraw);
    drawer.EndFrame();
    Picture picture{kWidth, kHeight, std::vector<uint32_t>(size_t(kWidth) * kHeight)};
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t p = target.Pixel(x, y);
        picture.pixels[size_t(y) * kWidth + size_t(x)] = (p & 0xF800) << 8 | (p & 0x07E0) << 5 | (p & 0x1F) << 3;
      }
    }
    return picture;
  }

  // Pixels whose colour differs from the reference's, black where the
  // reference covers nothing; every mesh must show.
  void ExpectTheReferencePicture() {
    const Picture reference = RenderReference(scene, kWidth, kHeight);
    const Picture drawn = Draw();
    int covered = 0;
    int off = 0;
    std::vector<int> shown(materials.size(), 0);
    for (size_t i = 0; i < reference.pixels.size(); ++i) {
      // The reference's colour as the screen's red, green and blue bits keep it.
      const uint32_t want = reference.pixels[i] == kUncovered ? 0 : reference.pixels[i] & 0xF8FCF8;
      covered += want != 0;
      off += drawn.pixels[i] != want;
      size_t m = 0;
      for (const CMaterial& material : materials) {
        if (want != 0 && want == (PackColour(material.Diffuse() * 255.0f) & 0xF8FCF8)) ++shown[m];
        ++m;
      }
    }
    for (size_t m = 0; m < shown.size(); ++m) EXPECT_GT(shown[m], 100) << "mesh " << m << " is on the screen";
    // Only pixels whose centre lies within rounding of a face's border may
    // differ: at most one covered pixel in a thousand.
    EXPECT_LE(off, covered / 1000) << off << " of " << covered << " pixels differ";
  }

  CScene3D scene;
  std::list<CMaterial> materials;
  std::list<CMesh3D> meshes;
};

TEST_F(ReferenceCamera, PerspectiveCamera) {
  AddMeshes();
  UseCamera(CCamera::kPerspective, 300.0f);
  ExpectTheReferencePicture();
}

TEST_F(ReferenceCamera, ParallelCamera) {
  AddMeshes();
  UseCamera(CCamera::kParallel, 9.0f);
  ExpectTheReferencePicture();
}

// The eye point lies off the axis beyond the scene and looks back at it,
// projecting it onto the plane z = 0; the meshes are turned to face it. The
// far plane of an eye-point camera is measured back from the eye point.
TEST_F(ReferenceCamera, EyePointCamera) {
  AddMeshes(CQuaternion(C3DVector(0, 1, 0), 3.1415927f));
  CCamera& camera = UseCamera(CCamera::kEyePoint, 6.0f);
  camera.SetEyePoint(C3DVector(2.0f, 1.0f, 90.0f));
  camera.SetFarPlane(20.0f);
  ASSERT_EQ(camera.Far(), 70.0f);
  ExpectTheReferencePicture();
}

}  // namespace
}  // namespace playthrough
