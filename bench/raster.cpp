// The software rasterizer's portable spans: 10,000 random textured triangles
// into a 640x480 16-bit target per family, in nanoseconds per drawn pixel,
// beside a memset of the target (the floor of any fill) in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "display/Surface.h"
#include "raster/Rasterizer.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr int kTriangles = 10000;
constexpr float kSize = 48;  // vertices within this many pixels of a centre

std::vector<RasterVertex> RandomTriangles() {
  std::mt19937 random(8);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<RasterVertex> vertices;
  for (int t = 0; t < kTriangles; ++t) {
    const float cx = unit(random) * kWidth, cy = unit(random) * kHeight;
    for (int i = 0; i < 3; ++i) {
      const float x = cx + (unit(random) - 0.5f) * 2 * kSize;
      const float y = cy + (unit(random) - 0.5f) * 2 * kSize;
      // About one texel per pixel, as a textured surface seen near face-on.
      vertices.push_back({x, y, 0.2f + 0.8f * unit(random), x / 256, y / 256, 0, 0, unit(random), 0});
    }
  }
  return vertices;
}

// Counts the pixels the triangles cover, through the selected row's set-up.
int64_t pixelCount = 0;
void CountSpan() { pixelCount += RasterState.spanXEnd - RasterState.spanXStart; }

void DrawAll(const std::vector<RasterVertex>& vertices) {
  for (size_t i = 0; i < vertices.size(); i += 3) {
    std::memcpy(RasterState.vertexBuffer, &vertices[i], 3 * sizeof(RasterVertex));
    RasterState.vertexEnd = RasterState.vertexBuffer + 3;
    RasterState.setupRoutine();
  }
}

void Triangles(benchmark::State& state, uint32_t flags) {
  CMemorySurface dest(kWidth, kHeight, CPixelFormat(PIXEL_R5G6B5));
  CMemorySurface z(kWidth, kHeight, CPixelFormat(PIXEL_Z32));
  const bool palettized = (flags & RASTER_PALETTE) != 0;
  CMemorySurface texture(256, 256, CPixelFormat(palettized ? PIXEL_PALETTE8 : PIXEL_R5G6B5));
  CMemorySurface palette(256, 35, CPixelFormat(PIXEL_R5G6B5));
  std::mt19937 random(3);
  for (uint8_t* p = static_cast<uint8_t*>(texture.pixels); p < texture.Row(256); ++p) *p = static_cast<uint8_t>(random());
  for (uint8_t* p = static_cast<uint8_t*>(palette.pixels); p < palette.Row(35); ++p) *p = static_cast<uint8_t>(random());

  CRasterizer rasterizer;
  rasterizer.SetProcessorClass(0);
  rasterizer.SetClipRect(CRect(0, 0, kWidth - 1, kHeight - 1));
  rasterizer.SetDestination(&dest);
  rasterizer.SetZBuffer(&z);
  rasterizer.SetTexture(&texture);
  rasterizer.SetPalette(&palette);
  rasterizer.SetColorKeyIndex(0);
  rasterizer.SetTransparencyColor(0.5f, 0.5f, 0.5f, 0);
  rasterizer.BeginScene(0);
  rasterizer.SetRenderFlags(flags);
  state.SetLabel(RasterState.routineName);

  const std::vector<RasterVertex> vertices = RandomTriangles();
  const RasterRoutine span = RasterState.spanRoutine;
  RasterState.spanRoutine = CountSpan;
  pixelCount = 0;
  DrawAll(vertices);
  RasterState.spanRoutine = span;

  for (auto _ : state) {
    state.PauseTiming();
    std::memset(z.pixels, 0, kWidth * kHeight * 4);
    state.ResumeTiming();
    DrawAll(vertices);
    benchmark::ClobberMemory();
  }
  state.counters["per_pixel"] =
      benchmark::Counter(static_cast<double>(pixelCount), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(Triangles, NoZLinear, 0x8u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Triangles, NoZPerspective, 0x20000au)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Triangles, NoZShadedOpacity, 0x500008u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Triangles, ZLinear, 0x10eu)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Triangles, ZPerspective, 0x20010eu)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Triangles, ZPerspectiveVarBlend, 0x1030010eu)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Triangles, PalettizedLinear, 0x8008u)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Triangles, PalettizedPerspective, 0x20800au)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Triangles, PalettizedZPerspective, 0x20810eu)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Triangles, PalettizedZPerspectiveShaded, 0x30810eu)->Unit(benchmark::kMillisecond);

// The floor: writing every pixel of the target once.
void MemsetTarget(benchmark::State& state) {
  std::vector<uint16_t> target(kWidth * kHeight);
  for (auto _ : state) {
    std::memset(target.data(), 0x5A, target.size() * 2);
    benchmark::ClobberMemory();
  }
  state.counters["per_pixel"] = benchmark::Counter(static_cast<double>(target.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(MemsetTarget);

}  // namespace
