// The software mesh pipeline per stage set beside a plain 4x4 matrix
// transform of the same vertices, the depth pyramid beside a plain
// min-reduction, and the occlusion test beside a scan of every sample. A
// feature word of -1 stands for the one the engine found on this processor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "base/Processor.h"
#include "render3d/MeshPipeline.h"
#include "render3d/OcclusionBuffer.h"
#include "render3d/PolygonBatch.h"
#include "tests/render3d/MeshFixture.h"

namespace {

// Times the mesh pipeline, the depth pyramid and the occlusion test, each next to a simple loop
// doing comparable work. A feature word, passed as a benchmark argument, goes through FeaturesOf
// and then to the pipeline or the depth routines. Random depths and rectangles come from fixed
// seeds, so the two sides of a comparison see the same input. Both occlusion benchmarks read one
// buffer that is filled on first use.
constexpr int64_t kHostFeatures = -1;

// The marker cannot clash with a real word: an unsigned 32-bit value widened to int64_t is never
// negative, so even 0xFFFFFFFF arrives as 4294967295 and not as -1.
uint32_t FeaturesOf(int64_t argument) {
  return argument == kHostFeatures ? CpuFeatures : static_cast<uint32_t>(argument);
}

// The light points at lightFrame in the same object, so a scene must not be copied or moved once
// it is built.
struct Scene {
  Scene() : mesh(meshtest::MakeSphere(10.0f, 99, 101)), node(CFrame3D::Root(), C3DVector(3, 2, 60), CQuaternion(), 1.0f) {
    meshtest::SetUpCamera(camera);
    light.flags = LIGHT_AMBIENT | LIGHT_POINT;
    light.frame = &lightFrame;
    light.ambient = CFloatColor(0.1f, 0.1f, 0.1f, 0.0f);
    light.diffuse = CFloatColor(1.0f, 0.9f, 0.8f, 1.0f);
    material.Diffuse() = CFloatColor(0.8f, 0.8f, 0.8f, 1.0f);
    material.Ambient() = CFloatColor(1.0f, 1.0f, 1.0f, 1.0f);
  }
  meshtest::TestMesh mesh;
  CCamera camera;
  CFrame3D node;
  CFrame3D lightFrame;
  MeshLight light;
  CMaterial material;
};

// Transform, cull, light and project the 10,000-vertex sphere every iteration.
void BM_MeshPipeline(benchmark::State& state) {
  Scene scene;
  CMeshPipeline pipeline(2048, 2048, 16);
  pipeline.SetCpuFeatures(FeaturesOf(state.range(0)));
  // The pipeline receives the light's address. The scene is declared first and so is destroyed
  // after the pipeline.
  pipeline.AddLight(&scene.light);
  const CMaterial* materials[1] = {&scene.material};
  const MeshView view = scene.mesh.View();
  // The second argument is either 0 or PIPE_NO_PLANES, and the same flag word goes to every stage
  // of the pass.
  const uint32_t flags = PIPE_RUN_STAGES | PIPE_BOX_TEST | PIPE_LIGHTING | static_cast<uint32_t>(state.range(1));
  for (auto _ : state) {
    pipeline.DrawMesh(scene.camera, &scene.node, view, flags);
    // Materials are set and lights prepared again in each pass, before LightVertices runs, so
    // their cost is part of the figure.
    pipeline.SetGroupMaterials(materials, 1);
    pipeline.PrepareLights(scene.camera, &scene.node, view, flags);
    benchmark::DoNotOptimize(pipeline.LightVertices(scene.camera, &scene.node, view, flags));
  }
  state.SetItemsProcessed(state.iterations() * view.vertexCount);
}
// Five feature words times two flag settings make ten runs; the first list is range(0), the second
// range(1).
BENCHMARK(BM_MeshPipeline)
    ->ArgsProduct({{0, 0x8000, static_cast<int64_t>(kCpu3dNow), static_cast<int64_t>(kCpuSse), kHostFeatures},
                   {0, PIPE_NO_PLANES}})
    ->ArgNames({"cpu", "noPlanes"});

// The floor: every vertex through a 4x4 matrix, nothing else.
void BM_Matrix4x4Transform(benchmark::State& state) {
  Scene scene;
  const std::vector<C3DVector>& in = scene.mesh.positions;
  std::vector<ViewVertex> out(in.size());
  // Stored by rows, with the translation (1, 2, 60) at the end of the first three. The point (1,
  // 0, 0) becomes (1.9, 1.9, 60, 1).
  const float m[16] = {0.9f, 0.1f, 0.0f, 1.0f, -0.1f, 0.9f, 0.2f, 2.0f, 0.0f, -0.2f, 0.9f, 60.0f, 0, 0, 0, 1};
  for (auto _ : state) {
    for (size_t i = 0; i < in.size(); ++i) {
      const C3DVector& p = in[i];
      out[i] = {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11], m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15]};
    }
    benchmark::DoNotOptimize(out.data());
    // Together with the pointer handed over above, this makes the compiler carry out the writes to
    // out.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * in.size());
}
BENCHMARK(BM_Matrix4x4Transform);

struct DepthSource {
  DepthSource() : surface(512, 512, CPixelFormat(PIXEL_Z32)) {
    std::mt19937 random(7);
    uint32_t* samples = static_cast<uint32_t*>(surface.pixels);
    // Clearing the top bit keeps the upper 16 bits within 0 to 0x7FFF. The samples are written as
    // one run, which relies on rows that follow each other without padding; BM_PlainMinReduction
    // reads them the same way.
    for (uint32_t i = 0; i < 512 * 512; ++i) samples[i] = random() & 0x7FFFFFFF;
  }
  CMemorySurface surface;
};

// A 512 x 512 renderer depth buffer into a 128 x 128 buffer and its pyramid.
void BM_DepthPyramid(benchmark::State& state) {
  DepthSource source;
  COcclusionBuffer buffer(128);
  const uint32_t features = FeaturesOf(state.range(0));
  buffer.SetCpuFeatures(features);
  for (auto _ : state) {
    buffer.Clear();
    // Takes the feature word as an argument of its own, because it is a free function and
    // SetCpuFeatures above is called only on the buffer.
    DownsampleDepth(buffer.DepthSurface(), source.surface, features);
    buffer.BuildPyramid();
    benchmark::DoNotOptimize(buffer.Cell(7, 0, 0));
  }
}
BENCHMARK(BM_DepthPyramid)->Arg(0)->Arg(kCpuMmxExt | kCpuSse)->Arg(kHostFeatures)->ArgName("cpu");

// The reference: the same reduction as a plain loop for the compiler to vectorise.
void BM_PlainMinReduction(benchmark::State& state) {
  DepthSource source;
  std::vector<uint16_t> out(128 * 128);
  const uint32_t* in = static_cast<const uint32_t*>(source.surface.pixels);
  for (auto _ : state) {
    // 0xFFFF is the neutral start for a minimum: the first sample of every cell replaces it.
    std::fill(out.begin(), out.end(), 0xFFFF);
    for (uint32_t y = 0; y < 512; ++y) {
      // Each output cell covers 4 x 4 samples. The sample at x = 5, y = 9 falls in column 1 of row
      // 2, which is index 257.
      uint16_t* row = out.data() + (y / 4) * 128;
      for (uint32_t x = 0; x < 512; ++x) row[x / 4] = std::min<uint16_t>(row[x / 4], static_cast<uint16_t>(in[y * 512 + x] >> 16));
    }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PlainMinReduction);

// Each entry holds left, top, right, bottom and w. The right and bottom edges can reach almost 680
// and 520, beyond a 640 x 480 screen, so some rectangles hang over the border.
struct Rects {
  Rects() {
    std::mt19937 random(3);
    std::uniform_real_distribution<float> x(0.0f, 600.0f), y(0.0f, 440.0f), size(2.0f, 80.0f), w(0.001f, 0.05f);
    for (auto& r : rects) {
      r[0] = x(random);
      r[1] = y(random);
      r[2] = r[0] + size(random);
      r[3] = r[1] + size(random);
      r[4] = w(random);
    }
  }
  float rects[1000][5];
};

COcclusionBuffer& FilledBuffer() {
  static COcclusionBuffer buffer(128);
  // The initialiser of a static local runs once, so later calls skip the filling and return the
  // same buffer.
  static bool filled = [] {
    DepthSource source;
    buffer.SetScreenSize(640, 480);
    DownsampleDepth(buffer.DepthSurface(), source.surface, 0);
    buffer.BuildPyramid();
    return true;
  }();
  benchmark::DoNotOptimize(filled);
  return buffer;
}

// 1,000 screen rectangles of boxes against the pyramid.
void BM_OcclusionTest1000Boxes(benchmark::State& state) {
  const Rects rects;
  COcclusionBuffer& buffer = FilledBuffer();
  for (auto _ : state) {
    int visible = 0;
    for (const auto& r : rects.rects) visible += buffer.TestRect(r[0], r[1], r[2], r[3], r[4]);
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_OcclusionTest1000Boxes);

// The reference: every covered sample of the finest level compared.
void BM_OcclusionScan1000Boxes(benchmark::State& state) {
  const Rects rects;
  COcclusionBuffer& buffer = FilledBuffer();
  for (auto _ : state) {
    int visible = 0;
    for (const auto& r : rects.rects) {
      // Scales w to the 0 to 32767 range of the stored samples, so 0.05 becomes 1638. A rectangle
      // counts as visible if at least one covered sample is not greater than this.
      const uint16_t d = static_cast<uint16_t>(32768.0f * r[4]);
      bool any = false;
      // Maps pixels to the 128 x 128 cells, both ends included: a top of 240 gives row 64, and a
      // bottom of 500 would give 133 and is held at 127.
      for (uint32_t y = static_cast<uint32_t>(r[1] * 128 / 480); y <= std::min(127u, static_cast<uint32_t>(r[3] * 128 / 480)); ++y) {
        for (uint32_t x = static_cast<uint32_t>(r[0] * 128 / 640); x <= std::min(127u, static_cast<uint32_t>(r[2] * 128 / 640)); ++x) {
          // After the first hit the loops still run to the end, but the short circuit no longer
          // reads the samples.
          any = any || d >= buffer.Depth(x, y);
        }
      }
      visible += any;
    }
    benchmark::DoNotOptimize(visible);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_OcclusionScan1000Boxes);

}  // namespace
