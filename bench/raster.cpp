// The software rasterizer's families side by side: the portable rows, the
// Pentium II rows, the K6-3D rows and the rows of the class the engine found
// on this processor for the same flags, drawing 10,000 random textured
// triangles or two screen-filling ones into a 640x480 target, in megapixels
// per second, beside a memset of the target (the floor of any fill) and a
// plain textured 32-bit loop (the reference of the 32-bit rows).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/Processor.h"
#include "display/Surface.h"
#include "raster/Rasterizer.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
constexpr int kTriangles = 10000;
constexpr float kSize = 48;  // vertices within this many pixels of a centre

constexpr uint32_t kPortable = 0;
constexpr uint32_t kPentiumII = 0x808001;  // MMX and conditional moves
constexpr uint32_t kK63D = 0x80808001;     // 3DNow!
constexpr std::ptrdiff_t kPaletteBytes = 17920;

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

// The whole target as two triangles, about one texel per pixel, nearer at
// the bottom.
std::vector<RasterVertex> ScreenTriangles() {
  const float w = kWidth, h = kHeight;
  const RasterVertex topLeft{0, 0, 0.3f, 0, 0, 0, 0, 0.2f, 0}, topRight{w, 0, 0.3f, w / 256, 0, 0, 0, 0.6f, 0};
  const RasterVertex bottomRight{w, h, 0.9f, w / 256, h / 256, 0, 0, 1.0f, 0};
  const RasterVertex bottomLeft{0, h, 0.9f, 0, h / 256, 0, 0, 0.5f, 0};
  return {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft};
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

// The feature word is read when the benchmark runs: the host's is set during
// static initialisation, in no set order with the benchmarks' registration.
void Triangles(benchmark::State& state, uint32_t flags, const uint32_t* cpuFeatures, bool screen) {
  const bool texel32 = (flags & RASTER_TEXTURE32) != 0;
  CMemorySurface dest(kWidth, kHeight, CPixelFormat(texel32 ? PIXEL_X8R8G8B8 : PIXEL_R5G6B5));
  CMemorySurface z(kWidth, kHeight, CPixelFormat(PIXEL_Z32));
  const bool palettized = (flags & RASTER_PALETTE) != 0;
  // The palette block lies in front of the texels, as the processor rows
  // need it.
  std::vector<uint8_t> block(kPaletteBytes + 256 * 256 * 4);
  std::mt19937 random(3);
  for (uint8_t& b : block) b = static_cast<uint8_t>(random());
  const int texelFormat = texel32 ? PIXEL_A8R8G8B8 : palettized ? PIXEL_PALETTE8 : PIXEL_R5G6B5;
  CMemorySurface texture(256, 256, CPixelFormat(texelFormat), block.data() + kPaletteBytes);
  CMemorySurface palette(256, 35, CPixelFormat(PIXEL_R5G6B5), block.data());

  CRasterizer rasterizer;
  rasterizer.SetProcessorClass(*cpuFeatures);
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

  const std::vector<RasterVertex> vertices = screen ? ScreenTriangles() : RandomTriangles();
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
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(pixelCount) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// Each family's kinds of row, by the flags a caller requests.
#define RASTER_FAMILY_BENCHMARKS(name, flags)                                                                    \
  BENCHMARK_CAPTURE(Triangles, name##Small_Portable, flags, &kPortable, false)->Unit(benchmark::kMillisecond);   \
  BENCHMARK_CAPTURE(Triangles, name##Small_PentiumII, flags, &kPentiumII, false)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(Triangles, name##Small_K63D, flags, &kK63D, false)->Unit(benchmark::kMillisecond);           \
  BENCHMARK_CAPTURE(Triangles, name##Small_Host, flags, &CpuFeatures, false)->Unit(benchmark::kMillisecond);     \
  BENCHMARK_CAPTURE(Triangles, name##Screen_Portable, flags, &kPortable, true)->Unit(benchmark::kMillisecond);   \
  BENCHMARK_CAPTURE(Triangles, name##Screen_PentiumII, flags, &kPentiumII, true)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(Triangles, name##Screen_K63D, flags, &kK63D, true)->Unit(benchmark::kMillisecond);           \
  BENCHMARK_CAPTURE(Triangles, name##Screen_Host, flags, &CpuFeatures, true)->Unit(benchmark::kMillisecond)

RASTER_FAMILY_BENCHMARKS(Texture16Linear, 0x8u);
RASTER_FAMILY_BENCHMARKS(Texture16Perspective, 0x20000au);
RASTER_FAMILY_BENCHMARKS(Texture16ShadedOpacity, 0x500008u);
RASTER_FAMILY_BENCHMARKS(ZTexture16Perspective, 0x20010eu);
RASTER_FAMILY_BENCHMARKS(ZTexture16PerspectiveVarBlend, 0x1030010eu);
RASTER_FAMILY_BENCHMARKS(Texture8Perspective, 0x20800au);
RASTER_FAMILY_BENCHMARKS(ZTexture8PerspectiveShaded, 0x30810eu);
RASTER_FAMILY_BENCHMARKS(Texture32Perspective, 0x20400au);
RASTER_FAMILY_BENCHMARKS(ZTexture32PerspectiveShaded, 0x30410eu);

// The reference of the 32-bit rows: a plain textured loop over the whole
// target, one nearest texel of a 256x256 32-bit texture per pixel at about
// one texel per pixel, without depth, light or perspective.
void PlainTexturedLoop32(benchmark::State& state) {
  std::vector<uint32_t> target(kWidth * kHeight);
  std::vector<uint32_t> texels(256 * 256);
  std::mt19937 random(3);
  for (uint32_t& t : texels) t = random();
  for (auto _ : state) {
    for (uint32_t y = 0; y < kHeight; ++y) {
      uint32_t* row = &target[y * kWidth];
      // 16.16 coordinates, slightly sheared so that rows do not repeat.
      uint32_t u = y << 12, v = y << 16;
      for (uint32_t x = 0; x < kWidth; ++x, u += 0xF000, v += 0x1000) row[x] = texels[(u >> 16 & 255) | (v >> 8 & 0xFF00)];
    }
    benchmark::ClobberMemory();
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(target.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PlainTexturedLoop32);

// The floor: writing every pixel of the target once.
void MemsetTarget(benchmark::State& state) {
  std::vector<uint16_t> target(kWidth * kHeight);
  for (auto _ : state) {
    std::memset(target.data(), 0x5A, target.size() * 2);
    benchmark::ClobberMemory();
  }
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(target.size()) * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(MemsetTarget);

}  // namespace
