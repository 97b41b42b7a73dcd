#include <gtest/gtest.h>

#include <vector>

#include "MeshFixture.h"
#include "RendererFixture.h"
#include "render3d/Direct3DMeshDrawer.h"
#include "render3d/Mesh3D.h"
#include "render3d/Scene3D.h"
#include "render3d/SoftMeshDrawer.h"

using namespace plat;

namespace {

constexpr uint32_t kCallerFlags = PIPE_RUN_STAGES | PIPE_BOX_TEST;

// A sphere in front of the camera, drawn through the scenes' drawer with a
// stand-in for the scene adapter that lends the sphere's arrays.
class Direct3DMeshDrawerTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    renderer = &MakeRenderer();
    meshtest::SetUpCamera(camera);
    node.SetPosition(CFrame3D::Root(), C3DVector(0, 0, 20));
    faceCount = static_cast<uint16_t>(sphere.FaceCount());
    MeshSceneAdapter adapter;
    adapter.meshView = [this](CMesh3D&) {
      MeshView view = sphere.View();
      view.groupFaceCounts = &faceCount;
      view.materials = materials;
      view.flags |= meshFlags;
      return view;
    };
    adapter.light = MakeMeshLight;
    drawer = std::make_unique<CDirect3DMeshDrawer>(*renderer, adapter, 256, 256);
    m_device->ClearLog();
  }

  size_t DrawnVertices() const {
    size_t total = 0;
    for (const auto* draw : m_device->Draws()) total += draw->vertices.size();
    return total;
  }

  CRenderer3D* renderer = nullptr;
  CCamera camera;
  CFrame3D node;
  meshtest::TestMesh sphere = meshtest::MakeSphere(1.0f, 8, 12);
  uint16_t faceCount = 0;
  uint32_t meshFlags = 0;
  CMaterial material;
  const CMaterial* materials[1] = {&material};
  CMesh3D mesh;
  std::unique_ptr<CDirect3DMeshDrawer> drawer;
};

}  // namespace

TEST_F(Direct3DMeshDrawerTest, OpaqueMeshesAreDrawnDuringTheFrame) {
  drawer->BeginFrame();
  drawer->DrawMesh(camera, node, mesh, kCallerFlags);
  const CMeshPipelineD3D& pipeline = drawer->Pipeline();
  EXPECT_EQ(pipeline.facesVisited, static_cast<int32_t>(sphere.FaceCount()));
  EXPECT_GT(pipeline.facesDrawn, 0);
  EXPECT_LT(pipeline.facesDrawn, pipeline.facesVisited);
  ASSERT_EQ(m_device->Draws().size(), 1u);
  EXPECT_EQ(DrawnVertices(), 3u * pipeline.facesDrawn);
  for (const CTLVertex& v : m_device->Draws()[0]->vertices) {
    EXPECT_GT(v.x, 0.0f);
    EXPECT_LT(v.x, 640.0f);
    EXPECT_NEAR(v.rhw, 1.0f / 20.0f, 0.003f);
  }
  drawer->EndFrame();
  EXPECT_EQ(m_device->Draws().size(), 1u);
}

TEST_F(Direct3DMeshDrawerTest, BlendedMeshesWaitForTheFrameEnd) {
  material.flags = MATERIAL_TINTED;
  drawer->BeginFrame();
  drawer->DrawMesh(camera, node, mesh, kCallerFlags);
  EXPECT_TRUE(m_device->Draws().empty());
  EXPECT_EQ(renderer->Batch().polygons.size(), static_cast<size_t>(drawer->Pipeline().facesDrawn));
  drawer->EndFrame();
  EXPECT_EQ(DrawnVertices(), 3u * drawer->Pipeline().facesDrawn);
  // The next frame starts with an empty batch.
  drawer->BeginFrame();
  EXPECT_TRUE(renderer->Batch().polygons.empty());
}

// The device shows the light on a textured face by modulating the texel with
// the lit vertex colour, for a lit mesh drawn under lights only: another
// mesh's vertices carry no lit colour.
TEST_F(Direct3DMeshDrawerTest, ALitMeshUnderLightsModulatesItsTextures) {
  CLight3D light;
  const struct {
    uint32_t meshFlags;
    bool lights;
    uint8_t modulate;
  } cases[] = {{0, false, 0}, {0, true, 0}, {MESH_LIT, false, 0}, {MESH_LIT, true, 1}};
  for (const auto& c : cases) {
    meshFlags = c.meshFlags;
    drawer->ClearLights();
    if (c.lights) drawer->AddLight(&light);
    drawer->BeginFrame();
    drawer->DrawMesh(camera, node, mesh, kCallerFlags);
    drawer->EndFrame();
    EXPECT_EQ(renderer->RenderState().optionA, c.modulate) << c.meshFlags << " " << c.lights;
  }
}
