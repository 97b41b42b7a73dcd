// A textured, lit mesh of about 10,000 faces drawn into 1024x768 by the
// software mesh pipeline (stages, lighting, face loop, rasterizer), beside
// the rasterizer alone drawing the same projected triangles: the pipeline's
// overhead over its floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "display/DirectDrawSurface.h"
#include "render3d/MeshPipeline.h"
#include "tests/raster/RasterTestKit.h"
#include "tests/render3d/MeshFixture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Members are built in declaration order, so texels exists before texture takes its address, and
// the default values of materials, faceCount and options are set before the constructor body uses
// them.
struct Scene {
  Scene()
      : mesh(meshtest::MakeSphere(10.0f, 71, 71)),
        node(CFrame3D::Root(), C3DVector(0, 0, 16), CQuaternion(), 1.0f),
        texels(64, 64, CPixelFormat(PIXEL_R5G6B5), 64, 1),
        texture(&texels),
        target(kWidth, kHeight),
        pipeline(8192, 16384, 4) {
    camera.SetProjectionMode(CCamera::kPerspective);
    const float centre[2] = {kWidth / 2.0f, kHeight / 2.0f};
    camera.SetProjectionCenter(centre);
    camera.SetViewportRect(CRect(0, 0, kWidth - 1, kHeight - 1));
    mesh.flags = MESH_LIT | MESH_OWN_TEXCOORDS;
    texels.Lock(0);
    // The product outgrows 16 bits and the cast keeps the low ones: the last texel, 4095 * 37 =
    // 151,515, is stored as 20,443. Neighbouring texels therefore differ, and the pattern is the
    // same on every run.
    for (int i = 0; i < 64 * 64; ++i) static_cast<uint16_t*>(texels.pixels)[i] = static_cast<uint16_t>(i * 37);
    texels.Unlock();
    // A point light at the eye, beside a dim ambient one.
    light.flags = LIGHT_AMBIENT | LIGHT_POINT;
    light.frame = &lightFrame;
    light.ambient = light.diffuse = CFloatColor(0.6f, 0.6f, 0.6f, 1.0f);
    material.Diffuse() = material.Ambient() = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
    material.texture = &texture;
    materials[0] = &material;
    pipeline.SetCpuFeatures(0);
    pipeline.AddLight(&light);
    pipeline.SetRasterizer(&target.rasterizer, options);
    pipeline.InstallSoftFaceLoops();
  }

  // Presents the whole mesh as a single group with a single material. The view holds a pointer to
  // faceCount, which is why the count is a member; its 16 bits limit the mesh to 65,535 faces.
  void Draw() {
    MeshView view = mesh.View();
    view.groupFaceCounts = &faceCount;
    faceCount = static_cast<uint16_t>(view.faceCount);
    view.materials = materials;
    pipeline.RenderSoft(camera, &node, view, PIPE_RUN_STAGES | PIPE_BOX_TEST | PIPE_LIGHTING, 0);
  }

  // Uses the row pitch rather than the width, so any padding at the end of a row is cleared too.
  // Without this, depth left by one draw could change how much work the next one does.
  void ClearDepth() { std::memset(target.z.pixels, 0, static_cast<size_t>(target.z.RowBytes()) * kHeight); }

  meshtest::TestMesh mesh;
  CCamera camera;
  CFrame3D node;
  CFrame3D lightFrame;
  MeshLight light;
  CMipmapSurface texels;
  CDirectDrawSurface texture;
  CMaterial material;
  const CMaterial* materials[1] = {};
  uint16_t faceCount = 0;
  RasterTarget target;
  CMeshPipeline pipeline;
  uint8_t options[3] = {0, 1, 0};
};

void BM_SoftMeshDraw(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) {
    state.PauseTiming();
    scene.ClearDepth();
    state.ResumeTiming();
    scene.Draw();
  }
  // kIsRate divides the count by the elapsed time, which UseRealTime makes wall time: 200 draws in
  // 4 seconds show as 50.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * scene.mesh.FaceCount());
}
BENCHMARK(BM_SoftMeshDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the triangles one draw handed to the rasterizer, each copied
// into the raster vertex buffer and set up with the same row.
void BM_RasterizerAlone(benchmark::State& state) {
  Scene scene;
  // One full pipeline draw fills the face flags and screen vertices that are read below.
  scene.Draw();
  const uint8_t* flags = scene.pipeline.FaceFlags();
  const ScreenVertex* screen = scene.pipeline.ScreenVertices();
  std::vector<RasterVertex> triangles;
  for (uint32_t f = 0; f < scene.mesh.FaceCount(); ++f) {
    if (flags[f] & FACE_SKIPPED) continue;
    for (int k = 0; k < 3; ++k) {
      // Positions are shared between faces and go through the index list, while texture
      // coordinates are stored per face corner: corner 2 of face 5 uses entry 17 of both lists.
      const ScreenVertex& s = screen[scene.mesh.indices[3 * f + k]];
      const CTexCoord& t = scene.mesh.texCoords[3 * f + k];
      triangles.push_back(RasterVertex{s.x, s.y, s.rhw, t.u, t.v, 0.8f, 0.8f, 0.8f, 0.0f});
    }
  }
  scene.texture.LockWithFlags(SURFACE_LOCK_READ, 0);
  scene.target.rasterizer.SetTexture(&scene.texture);
  scene.target.rasterizer.SetRenderFlags(0x20000E);
  for (auto _ : state) {
    state.PauseTiming();
    scene.ClearDepth();
    state.ResumeTiming();
    for (size_t i = 0; i < triangles.size(); i += 3) {
      std::memcpy(RasterState.vertexBuffer, &triangles[i], 3 * sizeof(RasterVertex));
      // The set-up routine takes no arguments, so the vertices and their end must be in
      // RasterState before it is called.
      RasterState.vertexEnd = RasterState.vertexBuffer + 3;
      RasterState.setupRoutine();
    }
  }
  scene.texture.flags &= SURFACE_UNLOCK_KEEP;
  scene.texture.Unlock();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Counts only the triangles that were kept, whereas BM_SoftMeshDraw counts every face of the
  // mesh, so the two item rates have different bases.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(triangles.size() / 3));
}
BENCHMARK(BM_RasterizerAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
