// The polygon batch (quads sorted by depth, bound by material and turned
// into triangle lists) and the software 3D device (a full-screen textured,
// blended quad at 1024x768), each beside a memcpy of the 1024x768 frame in
// the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/d3d/SoftwareDevice.h"
#include "render3d/Renderer3D.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Takes every call and draws nothing: the batch's own cost alone.
class NullDevice : public plat::IDevice3D {
 public:
  NullDevice() : IDevice3D(plat::FullCaps()) {}
  void Clear(uint32_t, uint32_t, float) override {}
  void BeginScene() override {}
  void EndScene() override {}
  void DrawPrimitive(uint32_t, uint32_t, const plat::TLVertex* vertices, uint32_t count, uint32_t) override {
    benchmark::DoNotOptimize(vertices[count - 1]);
  }
};

void FrameMemcpy(benchmark::State& state) {
  const size_t bytes = size_t{kWidth} * kHeight * 4;
  std::vector<uint8_t> from(bytes, 7), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(FrameMemcpy);

void BatchFlush(benchmark::State& state) {
  NullDevice device;
  CRenderer3D renderer;
  CRendererSetup setup;
  setup.device = &device;
  renderer.InitDevice(setup);
  std::vector<CMaterial> materials(8);
  CPolygonBatch& batch = renderer.Batch();
  std::mt19937 random(1);
  std::uniform_real_distribution<float> depth(0.01f, 1.0f);
  const int polygons = static_cast<int>(state.range(0));
  for (auto _ : state) {
    batch.Clear();
    for (int i = 0; i < polygons; ++i) {
      batch.BeginPolygon(&materials[i % materials.size()]);
      const float rhw = depth(random);
      for (int corner = 0; corner < 4; ++corner) {
        CBatchVertex vertex;
        vertex.x = static_cast<float>(corner & 1) * 10.0f;
        vertex.y = static_cast<float>(corner >> 1) * 10.0f;
        vertex.rhw = rhw;
        batch.AddCorner(vertex, 0);
      }
      batch.EndPolygon();
    }
    batch.FlushDeferredPolygons();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * polygons);
}
BENCHMARK(BatchFlush)->Arg(1000)->Arg(20000);

void SoftwareDeviceQuad(benchmark::State& state) {
  using namespace plat;
  std::vector<uint32_t> frame(size_t{kWidth} * kHeight, 0x00405060);
  SoftwareDevice device([&] { return RenderTarget{frame.data(), kWidth, kHeight, kWidth * 4, TargetLayout::Xrgb8888}; });
  DeviceTexture texture(256, 256);
  uint32_t* texels = texture.Lock();
  for (uint32_t i = 0; i < 256 * 256; ++i) texels[i] = 0x80000000 | (i * 2654435761u >> 8);
  device.SetTexture(0, &texture);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device.SetTextureStageState(0, D3DTSS_MAGFILTER, state.range(0) ? D3DTFG_LINEAR : D3DTFG_POINT);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device.SetRenderState(D3DRS_ZENABLE, 1);
  const float w = kWidth, h = kHeight;
  const TLVertex corners[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0},
                               {w, 0, 0.5f, 0.5f, 0xFFFF8080, 0, 2, 0},
                               {w, h, 0.5f, 0.5f, 0xFF8080FF, 0, 2, 2},
                               {0, h, 0.5f, 1, 0xFF80FF80, 0, 0, 2}};
  const TLVertex list[6] = {corners[0], corners[1], corners[2], corners[2], corners[0], corners[3]};
  for (auto _ : state) {
    device.BeginScene();
    device.Clear(D3DCLEAR_ZBUFFER, 0, 1.0f);
    device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, list, 6, 0);
    device.EndScene();
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(SoftwareDeviceQuad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
