#include <gtest/gtest.h>

#include "base/Processor.h"
#include "display/DirectDrawSurface.h"
#include "render3d/Mesh3D.h"
#include "render3d/Scene3D.h"
#include "render3d/SoftMeshDrawer.h"
#include "tests/raster/RasterTestKit.h"
#include "tests/render3d/MeshFixture.h"
#include "tests/render3d/MeshFixtures.h"

namespace {

// A square of two faces, two units wide, around (1, 0, 0).
CMesh3D BuiltSquare() {
  CMesh3D mesh;
  EXPECT_TRUE(mesh.Build(MakeDbMesh({{0, -1, 0}, {0, 1, 0}, {2, -1, 0}, {2, 1, 0}}, {0, 1, 2, 2, 1, 3}), kBuildRender));
  return mesh;
}

// A drawer with its own pipeline, drawing into a 640 x 480 target.
class SoftDrawTest : public ::testing::Test {
 protected:
  SoftDrawTest() : pipeline(64, 64, 4), target(640, 480), drawer(pipeline, target.rasterizer) {
    pipeline.SetCpuFeatures(0);
    meshtest::SetUpCamera(camera);
  }

  CMeshPipeline pipeline;
  RasterTarget target;
  CSoftMeshDrawer drawer;
  CCamera camera;
};

TEST(SoftMeshDrawerTest, AViewLendsTheMeshLists) {
  CMesh3D mesh = BuiltSquare();
  CMaterial material;
  mesh.materials = {&material};
  const MeshView view = MakeMeshView(mesh);
  EXPECT_EQ(view.vertexCount, 4u);
  EXPECT_EQ(view.faceCount, 2u);
  EXPECT_EQ(view.groupCount, 1u);
  EXPECT_EQ(view.groupVertexCount, mesh.renderVertexCount);
  EXPECT_EQ(view.positions, mesh.positions.data());
  EXPECT_EQ(view.faceIndices, mesh.indices.data());
  EXPECT_EQ(view.cornerGroupVertices, mesh.cornerRenderVertices.data());
  ASSERT_NE(view.groupFaceCounts, nullptr);
  EXPECT_EQ(view.groupFaceCounts[0], 2u);
  EXPECT_EQ(view.planes[1].d, mesh.facePlanes[1].distance);
  EXPECT_EQ(view.materials[0], &material);
  // The box holds the vertices exactly.
  EXPECT_EQ(view.box.centre, C3DVector(1, 0, 0));
  EXPECT_EQ(view.box.extent[0], 1.0f);
  EXPECT_EQ(view.box.extent[1], 1.0f);
  EXPECT_EQ(view.box.extent[2], 0.0f);
}

TEST(SoftMeshDrawerTest, ALightLendsItsFrameAndFactors) {
  CLight3D light;
  light.kind = 0x1010;
  light.diffuse = CFloatColor(0.5f, 0.25f, 1.0f, 1.0f);
  light.factor0 = 2.0f;
  light.factor2 = 0.5f;
  light.coneCos = 0.75f;
  light.factor3 = 4.0f;
  const MeshLight out = MakeMeshLight(light);
  EXPECT_EQ(out.flags, 0x1010u);
  EXPECT_EQ(out.frame, &light.frame);
  EXPECT_EQ(out.diffuse, light.diffuse);
  EXPECT_EQ(out.a0, 2.0f);
  EXPECT_EQ(out.a2, 0.5f);
  EXPECT_EQ(out.coneCosine, 0.75f);
  EXPECT_EQ(out.exponent, 4.0f);
}

TEST_F(SoftDrawTest, TransparentFacesWaitForTheFrameEnd) {
  CFrame3D node;
  node.SetPosition(CFrame3D::Root(), C3DVector(0, 0, 20));
  CMesh3D mesh = BuiltSquare();
  CMaterial glass;
  glass.flags = MATERIAL_TINTED;
  glass.colour = CFloatColor(1, 1, 1, 1);
  mesh.materials = {&glass};
  CLight3D light;
  drawer.AddLight(&light);
  EXPECT_EQ(pipeline.Lights().size(), 1u);
  drawer.BeginFrame();
  // The scene's draw flags: stages, box test, lighting.
  drawer.DrawMesh(camera, node, mesh, 0x700000);
  EXPECT_EQ(pipeline.DeferredPolygons().size(), 2u);
  EXPECT_EQ(target.Pixel(330, 240), 0u);
  drawer.EndFrame();
  EXPECT_NE(target.Pixel(330, 240), 0u);
  EXPECT_EQ(pipeline.DeferredPolygons().size(), 2u);
  drawer.BeginFrame();
  EXPECT_TRUE(pipeline.DeferredPolygons().empty());
  drawer.ClearLights();
  EXPECT_TRUE(pipeline.Lights().empty());
}

}  // namespace

namespace {

// A plain texture of one 16-bit colour.
struct PlainTexture {
  explicit PlainTexture(uint16_t colour) : texels(8, 8, CPixelFormat(PIXEL_R5G6B5), 8, 1), surface(&texels) {
    texels.Lock(0);
    for (int i = 0; i < 64; ++i) static_cast<uint16_t*>(texels.pixels)[i] = colour;
    texels.Unlock();
  }
  CMipmapSurface texels;
  CDirectDrawSurface surface;
};

// A textured square of side 2 * half facing the camera, its centre at depth;
// with normals, a mesh for the light.
CMesh3D TexturedSquare(float half, bool normals = false) {
  CDbMesh source = MakeDbMesh({{-half, -half, 0}, {-half, half, 0}, {half, -half, 0}, {half, half, 0}},
                              {0, 1, 2, 2, 1, 3});
  source.texCoords1 = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};
  if (normals) source.cornerNormals.assign(6, C3DVector(0, 0, -1));
  CMesh3D mesh;
  EXPECT_TRUE(mesh.Build(source, kBuildRender));
  return mesh;
}

TEST_F(SoftDrawTest, ALitTransparentPaneBlendsOverAnOpaqueTexturedWall) {
  PlainTexture wallTexels(0x07E0);  // green
  PlainTexture paneTexels(0xF800);  // red
  CMesh3D wall = TexturedSquare(10.0f);
  CMesh3D pane = TexturedSquare(1.0f);
  CMaterial wallMaterial;
  wallMaterial.texture = &wallTexels.surface;
  CMaterial glass;
  glass.texture = &paneTexels.surface;
  glass.flags = MATERIAL_TINTED;
  glass.Diffuse() = CFloatColor(1, 1, 1, 1);
  glass.colour = CFloatColor(0.5f, 0.5f, 0.5f, 0.5f);
  wall.materials = {&wallMaterial};
  pane.materials = {&glass};
  CFrame3D wallNode;
  wallNode.SetPosition(CFrame3D::Root(), C3DVector(0, 0, 40));
  CFrame3D paneNode;
  paneNode.SetPosition(CFrame3D::Root(), C3DVector(0, 0, 20));
  CLight3D light;
  light.kind = LIGHT_AMBIENT;
  light.ambient = CFloatColor(1, 1, 1, 1);
  drawer.AddLight(&light);
  drawer.BeginFrame();
  // The pane first: deferral, not drawing order, puts it over the wall.
  drawer.DrawMesh(camera, paneNode, pane, 0x700000);
  drawer.DrawMesh(camera, wallNode, wall, 0x700000);
  EXPECT_EQ(target.Pixel(320, 240), 0x07E0u);
  drawer.EndFrame();
  // Outside the pane the wall's texel; inside it, red over green.
  EXPECT_EQ(target.Pixel(320, 160), 0x07E0u);
  const uint32_t blended = target.Pixel(320, 240);
  EXPECT_NE(blended, 0x07E0u);
  EXPECT_NE(blended, 0xF800u);
  EXPECT_NE(blended & 0xF800, 0u);
  EXPECT_NE(blended & 0x07E0, 0u);
  drawer.ClearLights();
}

// The light reaches a face in the software picture through its lit vertices:
// a dim light gives a darker green than the texel or the material colour, no
// light that green as it is. Untextured, the face is drawn by the
// untextured Gouraud row, not by the wireframe row of a request without one.
TEST_F(SoftDrawTest, TheLightShadesAWallTexturedOrNot) {
  PlainTexture texels(0x07E0);  // green 63
  CMesh3D wall = TexturedSquare(10.0f, true);
  wall.flags |= MESH_LIT;
  CFrame3D node;
  node.SetPosition(CFrame3D::Root(), C3DVector(0, 0, 40));
  for (const bool textured : {true, false}) {
    CMaterial material;
    material.texture = textured ? &texels.surface : nullptr;
    material.Diffuse() = CFloatColor(0, 1, 0, 1);
    material.Ambient() = CFloatColor(1, 1, 1, 1);
    material.Emissive() = CFloatColor(0, 0, 0, 1);
    wall.materials = {&material};
    const auto green = [&](float light) {
      CLight3D ambient;
      ambient.kind = LIGHT_AMBIENT;
      ambient.ambient = CFloatColor(light, light, light, 1);
      ambient.diffuse = CFloatColor(0, 0, 0, 1);
      drawer.ClearLights();
      if (light > 0) drawer.AddLight(&ambient);
      drawer.BeginFrame();
      drawer.DrawMesh(camera, node, wall, 0x700000);
      drawer.EndFrame();
      drawer.ClearLights();
      return target.Pixel(320, 240);
    };
    EXPECT_EQ(green(0.0f), 0x07E0u) << "unlit: the texel or the colour as they are";
    const uint32_t dim = green(0.5f);
    EXPECT_EQ(dim & ~0x07E0u, 0u) << textured;
    EXPECT_GE(dim >> 5, 28u) << textured;
    EXPECT_LE(dim >> 5, 32u) << textured;
    EXPECT_EQ(green(1.0f), (63u * 31 / 32) << 5) << textured;
  }
}


// The drawer keeps an occlusion buffer for its pipeline: cleared at frame
// begin, filled from the depth of what was drawn before a draw that asks for
// the occlusion test. A mesh wholly behind the drawn wall is then skipped
// before its vertices are transformed; one that reaches past the wall's edge
// is drawn; without the test both are drawn and lose to the wall pixel by pixel.
TEST_F(SoftDrawTest, AMeshWhollyBehindADrawnWallIsSkipped) {
  PlainTexture wallTexels(0x07E0);
  PlainTexture boxTexels(0xF800);
  CMesh3D wall = TexturedSquare(10.0f);
  CMesh3D box = TexturedSquare(1.0f);
  CMaterial wallMaterial, boxMaterial;
  wallMaterial.texture = &wallTexels.surface;
  boxMaterial.texture = &boxTexels.surface;
  wall.materials = {&wallMaterial};
  box.materials = {&boxMaterial};
  CFrame3D wallNode(CFrame3D::Root(), C3DVector(0, 0, 20), CQuaternion(), 1.0f);
  // Seen from the eye, the wall's right edge at depth 40 lies at x = 20.
  struct Case {
    float x;
    uint32_t flags;
    bool skipped;
    const char* why;
  } const cases[] = {
      {0.0f, 0x2700000, true, "wholly behind"},
      {20.0f, 0x2700000, false, "partly past the edge"},
      {0.0f, 0x700000, false, "no test asked for"},
  };
  for (const Case& c : cases) {
    CFrame3D boxNode(CFrame3D::Root(), C3DVector(c.x, 0, 40), CQuaternion(), 1.0f);
    drawer.BeginFrame();
    drawer.DrawMesh(camera, wallNode, wall, 0x700000);
    const uint32_t drawn = pipeline.GetCounters().meshesDrawn;
    drawer.DrawMesh(camera, boxNode, box, c.flags);
    EXPECT_EQ((pipeline.OutcodeAnd() & FLAG_OUTCODES) != 0, c.skipped) << c.why;
    EXPECT_EQ(pipeline.GetCounters().meshesDrawn - drawn, c.skipped ? 0u : 1u) << c.why;
    drawer.EndFrame();
  }
  // Drawn without the test, the box behind lost to the wall pixel by pixel.
  EXPECT_EQ(target.Pixel(320, 240), 0x07E0u);
}

}  // namespace

namespace {

// Pixels of the target that a draw coloured.
int PixelsDrawn(const RasterTarget& target) {
  int drawn = 0;
  for (int y = 0; y < static_cast<int>(target.dest.height); ++y) {
    for (int x = 0; x < static_cast<int>(target.dest.width); ++x) drawn += target.Pixel(x, y) != 0;
  }
  return drawn;
}

// The processor stage sets update world transforms with their own routines,
// which keep a zero scale: a mesh under a node of world scale 0 collapses to
// a point, where the tree's own update would draw it at full size.
TEST(SoftMeshDrawerTest, AMeshUnderAZeroScaleNodeDrawsNothing) {
  for (const uint32_t features : {0x8000u, kCpu3dNow, kCpuSse | kCpuMmxExt}) {
    for (const float scale : {0.0f, 1.0f}) {
      CMeshPipeline pipeline(64, 64, 4);
      pipeline.SetCpuFeatures(features);
      RasterTarget target(640, 480);
      CSoftMeshDrawer drawer(pipeline, target.rasterizer);
      CCamera camera;
      meshtest::SetUpCamera(camera);
      CFrame3D flat(CFrame3D::Root(), C3DVector(0, 0, 20), CQuaternion(), scale);
      CFrame3D node(&flat, C3DVector(), CQuaternion(), 1.0f);
      CMesh3D mesh = BuiltSquare();
      CMaterial white;
      white.Diffuse() = CFloatColor(1, 1, 1, 1);
      mesh.materials = {&white};
      drawer.BeginFrame();
      drawer.DrawMesh(camera, node, mesh, 0x700000);
      drawer.EndFrame();
      EXPECT_EQ(PixelsDrawn(target) > 0, scale != 0.0f) << features << " scale " << scale;
    }
  }
}

}  // namespace
