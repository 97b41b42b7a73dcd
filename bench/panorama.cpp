// One software panorama frame (six 1024x1024 faces through the warp
// renderer) at two screen sizes and depths, looking along an axis and into a
// three-face corner, drawn by each processor class's routines (class 1 is
// the portable reference; the label names the routine), beside a memcpy of
// the frame's bytes in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "math3d/Camera.h"
#include "panorama/CubeMesh.h"
#include "panorama/WarpRasterizer.h"
#include "raster/RasterState.h"

namespace {

constexpr int kFace = 1024;

// A feature word per warp class: reference, x87, MMX, PII, K6-3D, PIV.
constexpr uint32_t kClassFeatures[] = {0, 0x1, 0x800001, 0x808001, 0x80800001, 0x4808001};

struct Screen {
  int width, height;
};
constexpr Screen kScreens[] = {{1024, 768}, {1280, 1024}};

void Memcpy(benchmark::State& state) {
  const Screen screen = kScreens[state.range(0)];
  const size_t bytes = size_t(screen.width) * screen.height * size_t(state.range(1));
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(Memcpy)->ArgsProduct({{0, 1}, {2, 4}})->Unit(benchmark::kMillisecond);

void PanoramaFrame(benchmark::State& state) {
  const Screen screen = kScreens[state.range(0)];
  const int format = state.range(1) == 2 ? PIXEL_R5G6B5 : PIXEL_X8R8G8B8;
  std::mt19937 random(7);
  std::vector<std::unique_ptr<CMemorySurface>> surfaces;
  CSurface* faces[6];
  for (auto& face : faces) {
    surfaces.push_back(std::make_unique<CMemorySurface>(kFace, kFace, CPixelFormat(format)));
    auto* bytes = static_cast<uint8_t*>(surfaces.back()->pixels);
    for (size_t i = 0; i < size_t(kFace) * kFace * surfaces.back()->BytesPerPixel(); ++i) bytes[i] = uint8_t(random());
    face = surfaces.back().get();
  }
  CMemorySurface target(uint32_t(screen.width), uint32_t(screen.height), CPixelFormat(format));
  CCamera view;
  const float centre[2] = {float(screen.width) / 2, float(screen.height) / 2};
  view.SetProjectionCenter(centre);
  view.SetViewportRect(CRect(0, 0, screen.width - 1, screen.height - 1));
  view.SetFieldOfView(1.3f, screen.width, screen.height, 4, 3);
  const float third = 1.0f / std::sqrt(3.0f);
  const C3DVector direction = state.range(2) == 0 ? C3DVector(0, 0, 1) : C3DVector(third, -third, third);
  view.Frame().SetRotation(CFrame3D::Root(), CQuaternion(direction, C3DVector(0, -1, 0)));

  CWarpRasterizer warp;
  warp.SetProcessorClass(kClassFeatures[state.range(3)]);
  CCubeMesh mesh;
  mesh.SetRenderer(&warp);
  mesh.SetFaceSize(kFace);
  for (auto _ : state) {
    warp.SetClipRect(CRect(0, 0, screen.width - 1, screen.height - 1));
    warp.SetDestination(&target);
    warp.SetZBuffer(nullptr);
    warp.BeginFrame();
    mesh.Draw(view, faces);
    warp.EndFrame();
    benchmark::ClobberMemory();
  }
  state.SetLabel(RasterState.routineName);
  state.SetBytesProcessed(int64_t(state.iterations()) * screen.width * screen.height * target.BytesPerPixel());
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Arguments: screen (1024x768, 1280x1024), bytes per pixel, view (axis,
// corner), class (index into kClassFeatures).
BENCHMARK(PanoramaFrame)->ArgsProduct({{0, 1}, {2, 4}, {0, 1}, {0, 1, 2, 3, 4, 5}})->Unit(benchmark::kMillisecond);

}  // namespace
