// One software panorama frame (six 1024x1024 faces through the warp
// renderer) at two screen sizes and depths, looking along an axis and into a
// three-face corner, drawn by each processor class's routines (class 1 is
// the portable reference, class 6 the one the engine found on this
// processor; the label names the routine), beside a memcpy of the frame's
// bytes and a nearest-texel gather of the same 32-bit frame in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

#include "base/Processor.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "math3d/Camera.h"
#include "panorama/CubeMesh.h"
#include "panorama/WarpRasterizer.h"
#include "raster/RasterState.h"

namespace {

constexpr int kFace = 1024;

// A feature word per warp class: reference, x87, MMX, PII, K6-3D, PIV, and
// the host's, read when the benchmark runs.
constexpr uint32_t kClassFeatures[] = {0, 0x1, 0x800001, 0x808001, 0x80800001, 0x4808001};
constexpr int64_t kHostClass = std::size(kClassFeatures);

uint32_t ClassFeatures(int64_t index) { return index == kHostClass ? CpuFeatures : kClassFeatures[index]; }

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

// Six faces of random texels (or each texel its own face and index), a
// target and a view along an axis or into a corner.
struct Scene {
  Scene(const Screen& screen, int format, bool corner, bool selfIndexed)
      : target(uint32_t(screen.width), uint32_t(screen.height), CPixelFormat(format)) {
    std::mt19937 random(7);
    for (int f = 0; f < 6; ++f) {
      surfaces.push_back(std::make_unique<CMemorySurface>(kFace, kFace, CPixelFormat(format)));
      CMemorySurface& face = *surfaces.back();
      if (selfIndexed) {
        auto* texels = static_cast<uint32_t*>(face.pixels);
        for (uint32_t i = 0; i < uint32_t(kFace) * kFace; ++i) texels[i] = uint32_t(f) << 20 | i;
      } else {
        auto* bytes = static_cast<uint8_t*>(face.pixels);
        for (size_t i = 0; i < size_t(kFace) * kFace * face.BytesPerPixel(); ++i) bytes[i] = uint8_t(random());
      }
      faces[f] = &face;
    }
    const float centre[2] = {float(screen.width) / 2, float(screen.height) / 2};
    view.SetProjectionCenter(centre);
    view.SetViewportRect(CRect(0, 0, screen.width - 1, screen.height - 1));
    view.SetFieldOfView(1.3f, screen.width, screen.height, 4, 3);
    const float third = 1.0f / std::sqrt(3.0f);
    const C3DVector direction = corner ? C3DVector(third, -third, third) : C3DVector(0, 0, 1);
    view.Frame().SetRotation(CFrame3D::Root(), CQuaternion(direction, C3DVector(0, -1, 0)));
    mesh.SetRenderer(&warp);
    mesh.SetFaceSize(kFace);
  }

  void Draw() {
    warp.SetClipRect(CRect(0, 0, int(target.width) - 1, int(target.height) - 1));
    warp.SetDestination(&target);
    warp.SetZBuffer(nullptr);
    warp.BeginFrame();
    mesh.Draw(view, faces);
    warp.EndFrame();
  }

  std::vector<std::unique_ptr<CMemorySurface>> surfaces;
  CSurface* faces[6];
  CMemorySurface target;
  CCamera view;
  CWarpRasterizer warp;
  CCubeMesh mesh;
};

void PanoramaFrame(benchmark::State& state) {
  const Screen screen = kScreens[state.range(0)];
  Scene scene(screen, state.range(1) == 2 ? PIXEL_R5G6B5 : PIXEL_X8R8G8B8, state.range(2) != 0, false);
  scene.warp.SetProcessorClass(ClassFeatures(state.range(3)));
  for (auto _ : state) {
    scene.Draw();
    benchmark::ClobberMemory();
  }
  state.SetLabel(RasterState.routineName);
  state.SetBytesProcessed(int64_t(state.iterations()) * screen.width * screen.height * scene.target.BytesPerPixel());
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
// Arguments: screen (1024x768, 1280x1024), bytes per pixel, view (axis,
// corner), class (index into kClassFeatures, or the host's).
BENCHMARK(PanoramaFrame)
    ->ArgsProduct({{0, 1}, {2, 4}, {0, 1}, {0, 1, 2, 3, 4, 5, kHostClass}})
    ->Unit(benchmark::kMillisecond);


// The reference of the 32-bit frames: the same frame as a plain gather, each
// pixel one texel of the six faces at an offset found beforehand (by drawing
// faces whose texels hold their own face and index). Arguments: screen,
// view.
void NearestGather(benchmark::State& state) {
  const Screen screen = kScreens[state.range(0)];
  std::vector<uint32_t> offsets;
  {
    Scene indexed(screen, PIXEL_X8R8G8B8, state.range(1) != 0, true);
    indexed.warp.SetProcessorClass(kClassFeatures[0]);
    indexed.Draw();
    const auto* pixels = static_cast<const uint32_t*>(indexed.target.pixels);
    for (size_t i = 0; i < size_t(screen.width) * screen.height; ++i) {
      offsets.push_back((pixels[i] >> 20 & 7) * uint32_t(kFace) * kFace + (pixels[i] & 0xFFFFF));
    }
  }
  std::mt19937 random(7);
  std::vector<uint32_t> texels(size_t(6) * kFace * kFace);
  for (uint32_t& t : texels) t = random();
  std::vector<uint32_t> frame(offsets.size());
  for (auto _ : state) {
    for (size_t i = 0; i < offsets.size(); ++i) frame[i] = texels[offsets[i]];
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()) * 4);
}
BENCHMARK(NearestGather)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
