/*
 * Checks how the renderer and its scenes pass work to a mesh drawer, and what a frame does to the
 * device or to the software surfaces. The flag given to MakeRenderer picks the pipeline: true uses
 * the first drawer of SetMeshDrawers and the device, false uses the second drawer and the
 * rasterizer. A recording drawer stands in for the real one, so scene draws show up as stored
 * pointers and flags. Device effects are read from the recording device's log and state, and the
 * log is cleared just before the step whose calls are examined.
 */
#include <gtest/gtest.h>

#include "display/DirectDrawWindow.h"
#include "render3d/DbScene.h"
#include "render3d/Mesh3D.h"
#include "render3d/Scene3D.h"
#include "tests/render3d/MeshFixtures.h"
#include "tests/render3d/RendererFixture.h"

using plat::RecordingDevice;

namespace {

// Returns a reference, so the same helper plants and reads pixels; it fits only 16-bit surfaces,
// and the callers here use it while the surface is locked.
uint16_t& Pixel16(const CSurface& surface, int x, int y) { return reinterpret_cast<uint16_t*>(surface.Row(y))[x]; }

// Remembers what the scenes and the frame asked of it.
class RecordingDrawer : public IMeshDrawer {
 public:
  // Holds addresses, not copies, so tests can check that the very frame and mesh owned by the
  // scene or cache were passed.
  struct Draw {
    const CFrame3D* frame;
    const CMesh3D* mesh;
    uint32_t flags;
  };
  void AddLight(const CLight3D* light) override { lights.push_back(light); }
  void ClearLights() override { lights.clear(); }
  void DrawMesh(const CCamera&, CFrame3D& frame, CMesh3D& mesh, uint32_t flags) override {
    draws.push_back({&frame, &mesh, flags});
  }
  // Begin adds and end subtracts: 1 means a frame is open, 0 that its end has come.
  void BeginFrame() override { ++frames; }
  void EndFrame() override { --frames; }

  std::vector<const CLight3D*> lights;
  std::vector<Draw> draws;
  int frames = 0;
};

class SceneFrameTest : public RendererFixture {
 protected:
  // Builds a scene in memory, stores it under a file name and loads it through the renderer. It
  // has one node with a mesh, one without, and one light, so draws can be counted against nodes
  // that have nothing to draw.
  CScene3D& LoadRoom(CRenderer3D& renderer) {
    CDbScene file;
    CDbMesh table = MakeStrip(4, 2);
    table.name = "Table";
    file.meshes["Table"] = table;
    file.hierarchy["Table"].name = "Table";
    file.hierarchy["Table"].meshName = "Table";
    file.hierarchy["Empty"].name = "Empty";
    file.lights["Sun"].name = "Sun";
    files["room.db"] = file.Write();
    CScene3D* scene = renderer.LoadScene("Room", "room.db");
    EXPECT_NE(scene, nullptr);
    return *scene;
  }

  // Reduces the log to the kinds of call, so a whole sequence can be compared with one vector.
  std::vector<RecordingDevice::Call> Calls() const {
    std::vector<RecordingDevice::Call> calls;
    for (const auto& entry : m_device->Log()) calls.push_back(entry.call);
    return calls;
  }

  RecordingDrawer m_drawer;
};

TEST_F(SceneFrameTest, NodeDrawsGoToTheActivePipelineWithTheCallerFlags) {
  CRenderer3D& renderer = MakeRenderer(false);
  RecordingDrawer direct3D;
  renderer.SetMeshDrawers(&direct3D, &m_drawer);
  CScene3D& scene = LoadRoom(renderer);
  scene.AddLightsToPipeline();
  ASSERT_EQ(m_drawer.lights.size(), 1u);
  EXPECT_EQ(m_drawer.lights[0], &scene.lights[0]);
  scene.DrawMeshNodes(0);
  scene.DrawMeshNodes(1);
  ASSERT_EQ(m_drawer.draws.size(), 2u) << "the empty node draws nothing";
  EXPECT_EQ(m_drawer.draws[0].flags, 0x700000u);
  // The caller's 1 arrives as 0x1000000 on top of the 0x700000 that a caller's 0 gives.
  EXPECT_EQ(m_drawer.draws[1].flags, 0x1700000u);
  EXPECT_EQ(m_drawer.draws[0].frame, &scene.FindMeshNode("Table")->frame);
  scene.DrawCollisionNodes(0);
  ASSERT_EQ(m_drawer.draws.size(), 3u);
  EXPECT_EQ(m_drawer.draws[2].mesh, &renderer.MeshCache().at("Table")) << "the mesh node of the collision mesh's name";
  // An unknown name and a node without a mesh both add no draw, so the count stays at 3.
  scene.DrawMeshNodeByName("Nothing", 0);
  scene.DrawMeshNodeByName("Empty", 0);
  EXPECT_EQ(m_drawer.draws.size(), 3u);
  EXPECT_TRUE(direct3D.draws.empty());
}

TEST_F(SceneFrameTest, ADirect3DFrameBracketsTheSceneOnTheDevice) {
  CRenderer3D& renderer = MakeRenderer(true);
  renderer.SetMeshDrawers(&m_drawer, nullptr);
  m_device->ClearLog();
  renderer.BeginFrame();
  EXPECT_EQ(m_drawer.frames, 1);
  EXPECT_TRUE(renderer.inFrame);
  EXPECT_EQ(m_device->State().viewport.width, 64);
  EXPECT_EQ(m_device->State().viewport.height, 48);
  const auto begin = Calls();
  ASSERT_GE(begin.size(), 3u);
  EXPECT_EQ(begin[0], RecordingDevice::Call::Viewport);
  EXPECT_EQ(begin[1], RecordingDevice::Call::BeginScene);
  EXPECT_EQ(m_device->State().Stage0(plat::D3DTSS_ADDRESSU), plat::D3DTADDRESS_WRAP);
  // Cleared again so that the log holds EndFrame's calls alone and their exact number can be
  // checked.
  m_device->ClearLog();
  renderer.EndFrame();
  EXPECT_EQ(m_drawer.frames, 0);
  const auto& log = m_device->Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].call, RecordingDevice::Call::EndScene);
  EXPECT_EQ(log[1].a, uint32_t(plat::D3DRS_ZWRITEENABLE));
  EXPECT_EQ(log[2].a, uint32_t(plat::D3DRS_ZENABLE));
  EXPECT_EQ(m_device->GetRenderState(plat::D3DRS_ZENABLE), 0u);
  EXPECT_EQ(renderer.GetZBuffer(), &CDirectDrawWindow::ZBufferSurface);
}

TEST_F(SceneFrameTest, TheCameraSetsTheDirect3DProjection) {
  CRenderer3D& renderer = MakeRenderer(true);
  const CCamera camera = MakeDefaultCamera(640, 480);
  renderer.SetCameraTransforms(camera);
  EXPECT_EQ(m_device->State().viewport.width, 640);
  const plat::DeviceMatrix& projection = m_device->State().transforms[3];
  // These two terms fit a near plane of 5 and a far plane of 50000: depth 5 maps to 0, and depth
  // 50000 to 50000 / 50000 = 1 after the division by w, which is the depth itself.
  EXPECT_FLOAT_EQ(projection[10], 50000.0f / 49995.0f);
  EXPECT_FLOAT_EQ(projection[14], -250000.0f / 49995.0f);
  EXPECT_EQ(projection[11], 1.0f);
  EXPECT_EQ(projection[15], 0.0f);
  EXPECT_FLOAT_EQ(projection[0], 2.0f * camera.Fx() / 639.0f) << "from the left to the right pixel";
  EXPECT_EQ(m_device->State().transforms[1][0], 1.0f) << "world is the identity";
}

TEST_F(SceneFrameTest, ACameraWithoutDepthSetsTheViewportAlone) {
  CRenderer3D& renderer = MakeRenderer(true);
  CCamera camera = MakeDefaultCamera(320, 200);
  // With far equal to near the depth range is zero, and far / (far - near) would divide by zero.
  camera.SetFarPlane(camera.Near());
  m_device->ClearLog();
  renderer.SetCameraTransforms(camera);
  EXPECT_EQ(Calls(), std::vector<RecordingDevice::Call>{RecordingDevice::Call::Viewport});
}

TEST_F(SceneFrameTest, AnEmptySoftwareFrameLeavesThePictureAsItWas) {
  CRenderer3D& renderer = MakeRenderer(false);
  CDirectDrawSurface& back = CDirectDrawWindow::BackSurface;
  back.Initialize(64, 48, CPixelFormat(PIXEL_R5G6B5), DDSURFACE_SYSTEM_MEMORY);
  ASSERT_TRUE(back.IsCreated());
  {
    // The inner scope drops this lock before BeginFrame takes its own.
    CSurfaceLock lock(back, SURFACE_LOCK_WRITE);
    Pixel16(back, 5, 7) = 0xF800;
    Pixel16(back, 6, 7) = 0x07E0;
  }
  renderer.SetMeshDrawers(nullptr, &m_drawer);
  renderer.BeginFrame();
  EXPECT_EQ(m_drawer.frames, 1);
  EXPECT_TRUE(renderer.ColourSurface().IsLocked());
  EXPECT_EQ(Pixel16(renderer.ColourSurface(), 5, 7), 0xF800) << "the 3D draws over the current picture";
  EXPECT_TRUE(renderer.Rasterizer().InScene());
  EXPECT_EQ(renderer.softwareMask, 0xFFFF);
  renderer.EndFrame();
  EXPECT_FALSE(back.IsLocked());
  EXPECT_FALSE(renderer.ZSurface().IsLocked());
  {
    CSurfaceLock lock(back, SURFACE_LOCK_READ);
    EXPECT_EQ(Pixel16(back, 5, 7), 0xF800);
    EXPECT_EQ(Pixel16(back, 6, 7), 0x07E0);
  }
  EXPECT_EQ(renderer.GetZBuffer(), &renderer.ZSurface());
  // The back surface is a static shared with other tests, so it is released here.
  back.Release();
}

}  // namespace
