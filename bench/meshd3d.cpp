// A 10,000-face sphere through the Direct3D mesh pipeline, in frames per
// second: onto the software 3D device, and onto a device that draws
// nothing (the face loops alone), beside a copy of the same vertex bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/NullDevice.h"
#include "platform/d3d/SoftwareDevice.h"
#include "render3d/MeshPipelineD3D.h"
#include "render3d/Renderer3D.h"
#include "tests/render3d/MeshFixture.h"

namespace {

// Draws one sphere through the mesh pipeline onto two devices and, for scale, copies as many
// vertices as a frame draws. Scene connects mesh, camera, node, renderer and pipeline to the
// device it is given, and Frame submits the mesh and then flushes the deferred polygons. The
// benchmarks all report through the same rate counter, so their figures compare directly.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint32_t kCallerFlags = PIPE_RUN_STAGES | PIPE_BOX_TEST;

// The view points at faceCount and materials inside this object, and the pipeline is given the
// renderer's address, so a scene has to stay where it was constructed. The device is declared
// before the scene in each benchmark and therefore outlives it.
struct Scene {
  explicit Scene(plat::IDevice3D& device)
      : mesh(meshtest::MakeSphere(10.0f, 51, 100)), node(CFrame3D::Root(), C3DVector(0, 0, 40), CQuaternion(), 1.0f),
        pipeline(16384, 16384) {
    meshtest::SetUpCamera(camera);
    CRendererSetup setup;
    setup.device = &device;
    setup.screenWidth = kWidth;
    setup.screenHeight = kHeight;
    renderer.InitDevice(setup);
    pipeline.LinkRenderer(&renderer);
    faceCount = static_cast<uint16_t>(mesh.FaceCount());
    view = mesh.View();
    // A single group holds all the faces, so one count and one material pointer are enough.
    view.groupFaceCounts = &faceCount;
    view.materials = materials;
    material.Diffuse() = CFloatColor(0.8f, 0.8f, 0.8f, 1.0f);
    // Done here so that growing the buffers does not fall into the timed frames.
    pipeline.EnsureCapacity(view);
  }

  void Frame() {
    pipeline.RenderSoft(camera, &node, view, kCallerFlags, 0);
    renderer.Batch().FlushDeferredPolygons();
  }

  meshtest::TestMesh mesh;
  CCamera camera;
  CFrame3D node;
  CRenderer3D renderer;
  CMeshPipelineD3D pipeline;
  CMaterial material;
  const CMaterial* materials[1] = {&material};
  uint16_t faceCount = 0;
  MeshView view;
};

void Report(benchmark::State& state) {
  // kIsRate divides the number of iterations by the elapsed time; one iteration is one frame.
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Direct3DPathSoftwareDevice(benchmark::State& state) {
  std::vector<uint32_t> frame(size_t{kWidth} * kHeight);
  plat::SoftwareDevice device(
      [&] { return plat::RenderTarget{frame.data(), kWidth, kHeight, kWidth * 4, plat::TargetLayout::Xrgb8888}; });
  Scene scene(device);
  for (auto _ : state) {
    device.BeginScene();
    // Depth goes back to 1.0, the far end, before each frame; otherwise the sphere would be tested
    // against its own depths from the frame before.
    device.Clear(plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER, 0, 1.0f);
    scene.Frame();
    device.EndScene();
    benchmark::DoNotOptimize(frame.data());
  }
  Report(state);
}
BENCHMARK(BM_Direct3DPathSoftwareDevice)->Unit(benchmark::kMillisecond);

void BM_Direct3DPathFaceLoopsOnly(benchmark::State& state) {
  NullDevice device;
  Scene scene(device);
  for (auto _ : state) scene.Frame();
  Report(state);
  // The device counts over the whole run, so the total is divided by the iterations.
  state.counters["vertices/frame"] = static_cast<double>(device.drawn) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Direct3DPathFaceLoopsOnly)->Unit(benchmark::kMicrosecond);

// The floor of the face loops: the bytes of the drawn vertices copied once.
void BM_MemcpyOfTheDrawnVertices(benchmark::State& state) {
  NullDevice device;
  Scene scene(device);
  // One untimed frame is drawn just to learn the vertex count; the copied vertices are
  // value-initialised, not the drawn ones.
  scene.Frame();
  std::vector<plat::TLVertex> from(device.drawn);
  std::vector<plat::TLVertex> to(device.drawn);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(plat::TLVertex));
    benchmark::DoNotOptimize(to.data());
  }
  Report(state);
}
BENCHMARK(BM_MemcpyOfTheDrawnVertices)->Unit(benchmark::kMicrosecond);

}  // namespace
