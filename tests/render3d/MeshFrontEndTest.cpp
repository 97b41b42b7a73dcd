#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>

#include "base/Processor.h"
#include "display/DirectDrawSurface.h"
#include "render3d/MeshPipeline.h"
#include "tests/raster/RasterTestKit.h"
#include "tests/render3d/MeshFixture.h"

using namespace meshtest;

namespace {

CFrame3D* const Root = CFrame3D::Root();
constexpr uint32_t kCaller = PIPE_RUN_STAGES | PIPE_BOX_TEST;

TEST(MeshDispatch, FlagsSelectTheVariant) {
  struct Case {
    uint32_t flags;
    MeshVariant variant;
  } const cases[] = {
      {0x0, MeshVariant::kFlat},
      {0x1, MeshVariant::kTex1},
      {0x2, MeshVariant::kFlat},  // texture set 1 without set 0
      {0x3, MeshVariant::kTex2},
      {0x20000, MeshVariant::kDiffuse},
      {0x20001, MeshVariant::kDiffuseTex1},
      {0x20003, MeshVariant::kDiffuseTex2},
      {0x40000, MeshVariant::kSpecular},
      {0x40001, MeshVariant::kSpecularTex1},
      {0x40003, MeshVariant::kSpecularTex2},
      {0x60000, MeshVariant::kDiffuseSpecular},
      {0x60001, MeshVariant::kDiffuseSpecularTex1},
      {0x60003, MeshVariant::kDiffuseSpecularTex2},
      {0x60003 | PIPE_CAMERA_PARALLEL, MeshVariant::kFlat},
      {0x20001 | PIPE_CAMERA_EYE_POINT, MeshVariant::kFlat},
      {0x20001 | PIPE_RUN_STAGES | PIPE_LIGHTING, MeshVariant::kDiffuseTex1},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectMeshVariant(c.flags), c.variant) << std::hex << c.flags;
}

// The variant a draw reached, recorded by every variant routine.
MeshVariant g_drawn = MeshVariant::kCount;
template <MeshVariant V>
void Record(CMeshPipeline&, const CCamera&, const MeshView&) {
  g_drawn = V;
}

class MeshFrontEndTest : public ::testing::Test {
 protected:
  MeshFrontEndTest() : pipeline(2048, 2048, 4) {
    SetUpCamera(camera);
    pipeline.SetCpuFeatures(0);
    mesh.positions = {C3DVector(-1, -1, 0), C3DVector(-1, 1, 0), C3DVector(1, -1, 0), C3DVector(1, 1, 0)};
    mesh.AddFace(0, 1, 2);
    mesh.AddFace(2, 1, 3);
    mesh.FinishGroups();
    mesh.box = COrientedBox(C3DVector(), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), 1, 1, 0.1f);
    node.SetPosition(Root, C3DVector(0, 0, 20));
    InstallRecorders(std::make_index_sequence<static_cast<size_t>(MeshVariant::kCount)>());
    g_drawn = MeshVariant::kCount;
  }

  template <size_t... I>
  void InstallRecorders(std::index_sequence<I...>) {
    (pipeline.SetVariantRoutine(static_cast<MeshVariant>(I), &Record<static_cast<MeshVariant>(I)>), ...);
  }

  CCamera camera;
  CFrame3D node;
  TestMesh mesh;
  CMeshPipeline pipeline;
};

TEST_F(MeshFrontEndTest, OutsideMeshesRunNoVariantButLoseTheirOverride) {
  CMaterial material;
  const CMaterial* own[1] = {&material};
  const MeshView view = [&] {
    MeshView v = mesh.View();
    v.materials = own;
    return v;
  }();
  node.SetPosition(Root, C3DVector(500, 0, 20));
  pipeline.SetOverrideMaterial(&material);
  pipeline.RenderSoft(camera, &node, view, kCaller, 0);
  EXPECT_EQ(g_drawn, MeshVariant::kCount);
  EXPECT_TRUE(pipeline.GroupMaterials().empty());
  // The override is gone: the next draw takes the mesh's own material.
  node.SetPosition(Root, C3DVector(0, 0, 20));
  CMaterial other;
  own[0] = &other;
  pipeline.RenderSoft(camera, &node, view, kCaller, 0);
  EXPECT_EQ(g_drawn, MeshVariant::kFlat);
  EXPECT_EQ(pipeline.GroupMaterials().front(), &other);
}

TEST_F(MeshFrontEndTest, ParallelCamerasDrawFlat) {
  SetUpCamera(camera, CCamera::kParallel);
  const float focal[2] = {10.0f, 10.0f};
  camera.SetFocalLengths(focal);
  mesh.flags = MESH_OWN_TEXCOORDS;
  pipeline.RenderSoft(camera, &node, mesh.View(), kCaller, 0);
  EXPECT_EQ(g_drawn, MeshVariant::kFlat);
}

TEST_F(MeshFrontEndTest, WithoutLightsTheColoursDecide) {
  mesh.flags = MESH_LIT | MESH_OWN_TEXCOORDS;
  pipeline.RenderSoft(camera, &node, mesh.View(), 0x700000, 0);
  EXPECT_EQ(g_drawn, MeshVariant::kTex1);
  const uint32_t colours[6] = {};
  pipeline.SetSourceColours(colours);
  // The reset after a draw leaves stage 1 at mode 0, which would pass the
  // mesh's coordinates through as a second set.
  pipeline.TextureStage(1).mode = PIPE_MODE_NONE;
  pipeline.RenderSoft(camera, &node, mesh.View(), 0x700000, 0);
  EXPECT_EQ(g_drawn, MeshVariant::kDiffuseTex1);
  EXPECT_EQ(pipeline.SourceColours(), nullptr);  // reset after the draw
}

TEST_F(MeshFrontEndTest, FlaggedMaterialsAreCopiedPerFrame) {
  CMaterial flagged;
  flagged.flags = MATERIAL_COPIED_PER_FRAME;
  const CMaterial* own[5] = {&flagged, &flagged, &flagged, &flagged, &flagged};
  MeshView view = mesh.View();
  view.groupCount = 5;
  view.materials = own;
  pipeline.SetOverrideMaterial(&flagged);
  pipeline.CollectMaterialGroups(view);
  EXPECT_EQ(pipeline.FrameMaterials().size(), 1u);
  EXPECT_EQ(pipeline.GroupMaterials().size(), 6u);  // and the closing null
  EXPECT_EQ(pipeline.GroupMaterials().back(), nullptr);
  pipeline.SetOverrideMaterial(nullptr);
  pipeline.CollectMaterialGroups(view);
  EXPECT_EQ(pipeline.FrameMaterials().size(), 6u);
  EXPECT_NE(pipeline.GroupMaterials()[0], &flagged);
  pipeline.ClearFrameMaterials();
  EXPECT_TRUE(pipeline.FrameMaterials().empty());
}

// The software flush into a 32 x 32 target through the portable rows.
class SoftFlushTest : public ::testing::Test {
 protected:
  SoftFlushTest() : target(32, 32), pipeline(16, 16) {
    texels.Create(8, 8, CPixelFormat(PIXEL_R5G6B5), 0, 3);
    std::memset(texels.pixels, 0xFF, texels.BlockSize() - 64);
    texture.Initialize(&texels);
    texture.mipLevels = 3;  // the descriptor shows its block's chain
    textured.texture = &texture;
    pipeline.SetRasterizer(&target.rasterizer, settings);
  }

  // A square of two polygons at (x, y), the corners' fields as given.
  void Defer(const CMaterial* material, float x, float y, float depth, uint32_t fields, uint32_t diffuse,
             uint32_t corners = 3) {
    const uint32_t first = static_cast<uint32_t>(pipeline.DeferredVertices().size());
    const float xs[3] = {x, x + 8, x}, ys[3] = {y, y, y + 8};
    for (uint32_t k = 0; k < corners; ++k) {
      CBatchVertex v;
      v.x = xs[k];
      v.y = ys[k];
      v.rhw = 1.0f;
      v.u0 = 0.5f;
      v.v0 = 0.5f;
      v.diffuse = diffuse;
      pipeline.DeferredVertices().push_back(v);
    }
    CBatchPolygon polygon;
    polygon.count = corners;
    polygon.firstVertex = first;
    polygon.fieldMask = fields;
    polygon.material = material;
    polygon.depth = depth;
    pipeline.DeferredPolygons().push_back(polygon);
  }

  bool Drawn(int x, int y) const { return target.Pixel(x, y) != 0; }

  RasterTarget target;
  CMipmapSurface texels;
  CDirectDrawSurface texture;
  CMaterial textured;
  uint8_t settings[3] = {0, 0, 0};
  CMeshPipeline pipeline;
};

TEST_F(SoftFlushTest, TextureLevelFollowsTheSettings) {
  struct Case {
    uint8_t finest;
    int width;
  } const cases[] = {{0, 8}, {1, 4}, {3, 2}};
  for (const Case& c : cases) {
    settings[2] = c.finest;
    pipeline.DeferredPolygons().clear();
    Defer(&textured, 2, 2, 0.5f, BATCH_FIRST_PAIR, 0);
    pipeline.FlushDeferredPolygonsSoft();
    EXPECT_EQ(RasterState.textureWidth, c.width) << int{c.finest};
    EXPECT_FALSE(texture.IsLocked());
  }
}

TEST_F(SoftFlushTest, PolygonsOfTwoCornersAreBoundButNotDrawn) {
  Defer(&textured, 2, 2, 0.5f, BATCH_FIRST_PAIR, 0, 2);
  pipeline.FlushDeferredPolygonsSoft();
  EXPECT_FALSE(Drawn(3, 3));
  EXPECT_EQ(target.rasterizer.GetTexture(), nullptr);
}

// A polygon without a material after a textured one: the textured row would
// read a texture already unlocked, so nothing is drawn for it.
TEST_F(SoftFlushTest, PolygonWithoutMaterialIsNotDrawn) {
  Defer(&textured, 2, 2, 0.25f, BATCH_FIRST_PAIR, 0);
  Defer(nullptr, 18, 18, 0.5f, BATCH_FIRST_PAIR, 0);
  pipeline.FlushDeferredPolygonsSoft();
  EXPECT_TRUE(Drawn(3, 3));
  EXPECT_FALSE(Drawn(19, 19));
}

// An untextured material draws flat in its own colour, not as a wireframe.
TEST_F(SoftFlushTest, UntexturedMaterialDrawsItsColourFlat) {
  CMaterial plain;
  plain.colour = CFloatColor(1.0f, 0.0f, 0.0f, 1.0f);
  Defer(&plain, 2, 2, 0.5f, 0, 0);
  pipeline.FlushDeferredPolygonsSoft();
  EXPECT_EQ(target.Pixel(3, 4), 0xF800u);
  EXPECT_EQ(target.Pixel(5, 3), 0xF800u);
}

// Corners without a diffuse colour are lit in full; those without a texture
// pair sample the texture's origin; nothing comes from the polygon before.
TEST_F(SoftFlushTest, MissingFieldsTakeNeutralValues) {
  Defer(&textured, 2, 2, 0.25f, BATCH_FIRST_PAIR | BATCH_DIFFUSE, 0xFF000000);
  Defer(&textured, 18, 18, 0.5f, 0, 0);
  Defer(&textured, 2, 18, 0.75f, BATCH_FIRST_PAIR | BATCH_DIFFUSE, 0xFFFFFFFF);
  pipeline.FlushDeferredPolygonsSoft();
  EXPECT_EQ(target.Pixel(3, 3), 0u);
  EXPECT_NE(target.Pixel(3, 19), 0u);
  EXPECT_EQ(target.Pixel(19, 19), target.Pixel(3, 19));
}

// The farthest polygon first, the nearer drawn over it; polygons of equal
// depth keep the order in which they were deferred.
TEST_F(SoftFlushTest, NearerPolygonsAreDrawnOverFartherOnes) {
  CMaterial red;
  red.colour = CFloatColor(1.0f, 0.0f, 0.0f, 1.0f);
  CMaterial green;
  green.colour = CFloatColor(0.0f, 1.0f, 0.0f, 1.0f);
  const struct {
    float redDepth, greenDepth;
    uint32_t shown;
  } cases[] = {{0.75f, 0.25f, 0xF800u}, {0.25f, 0.75f, 0x07E0u}, {0.5f, 0.5f, 0x07E0u}};
  for (const auto& c : cases) {
    pipeline.DeferredPolygons().clear();
    pipeline.DeferredVertices().clear();
    Defer(&red, 2, 2, c.redDepth, 0, 0);
    Defer(&green, 2, 2, c.greenDepth, 0, 0);
    pipeline.FlushDeferredPolygonsSoft();
    EXPECT_EQ(target.Pixel(3, 4), c.shown) << c.redDepth << " " << c.greenDepth;
  }
}

TEST_F(SoftFlushTest, TransparencyFactorsComeFromTheMaterial) {
  struct Case {
    uint32_t flags;
    float red;
  } const cases[] = {{MATERIAL_TINTED, 0.5f}, {0, 1.0f}};
  for (const Case& c : cases) {
    textured.flags = c.flags;
    textured.colour = CFloatColor(0.5f, 0.25f, 0.75f, 1.0f);
    target.rasterizer.SetTransparencyColor(0.0f, 0.0f, 0.0f, 0.0f);
    pipeline.DeferredPolygons().clear();
    Defer(&textured, 2, 2, 0.5f, BATCH_FIRST_PAIR, 0);
    pipeline.FlushDeferredPolygonsSoft();
    float factors[4];
    target.rasterizer.GetTransparencyColor(factors);
    EXPECT_FLOAT_EQ(factors[0], c.red) << c.flags;
  }
}

// A palettized texture keeps its palette beside it, not in front of its
// texels: the processor rows that expect it there are not chosen. A plain
// palette carries no light tables, so the flush's shaded request is drawn
// unshaded: its texels show their palette entries (a shaded row read light
// tables past the palette's block).
TEST_F(SoftFlushTest, SeparatePaletteTakesAPortableRow) {
  CMipmapSurface indexed;
  indexed.Create(8, 8, CPixelFormat(PIXEL_PALETTE8), 0, 1);
  std::memset(indexed.pixels, 1, 64);
  CDirectDrawSurface palettized(&indexed);
  palettized.Palette().Initialize(256);
  uint32_t* entries = static_cast<uint32_t*>(palettized.Palette().pixels);
  std::fill(entries, entries + 256, 0x12341234u);
  CMaterial material;
  material.texture = &palettized;
  target.rasterizer.SetProcessorClass(kCpuMmx | kCpuSse | 0x8000);
  Defer(&material, 2, 2, 0.5f, BATCH_FIRST_PAIR, 0);
  pipeline.FlushDeferredPolygonsSoft();
  const uint32_t processorClasses = CLASS_MMX | CLASS_PII | CLASS_PIII | CLASS_K63D;
  EXPECT_EQ(target.rasterizer.Row()->indexMask & processorClasses, 0u) << RasterState.routineName;
  EXPECT_EQ(target.Pixel(3, 3), 0x1234u) << RasterState.routineName;
}

}  // namespace
