// One dissolve step of a 1024x768 frame (a blend of the whole frame and two
// whole-frame copies) at 16 and 32 bits, beside a memcpy of the frame, in the
// same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "display/DirectDraw.h"
#include "display/DirectDrawWindow.h"
#include "display/InputDispatch.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/input/BufferedInput.h"
#include "scene/DissolveTransition.h"

namespace {

constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;

void FrameMemcpy(benchmark::State& state) {
  const size_t bytes = size_t(kWidth) * kHeight * size_t(state.range(0)) / 8;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(FrameMemcpy)->Arg(16)->Arg(32);

// A headless display whose back buffer holds a patterned frame.
void OpenScreen(int formatId) {
  InstallDisplayBackends(std::make_unique<plat::HeadlessDisplay>(), std::make_unique<plat::HeadlessInput>());
  CDirectDraw::Driver(*CDirectDraw::DriverBegin());
  CDirectDrawSurface& screen = CDirectDrawWindow::BackSurface;
  screen.Initialize(kWidth, kHeight, CPixelFormat(formatId), DDSURFACE_SYSTEM_MEMORY);
  CSurfaceLock lock(screen, SURFACE_LOCK_WRITE);
  uint8_t* bytes = static_cast<uint8_t*>(screen.pixels);
  const size_t count = size_t(kWidth) * kHeight * screen.BytesPerPixel();
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
}

void DissolveStep(benchmark::State& state) {
  OpenScreen(state.range(0) == 16 ? PIXEL_R5G6B5 : PIXEL_X8R8G8B8);
  CDissolveTransition dissolve;
  dissolve.Start();
  dissolve.Update(0);
  dissolve.Step();
  int time = 1;
  for (auto _ : state) {
    // Stays below its length, so every step blends.
    dissolve.Update(time++ % 300);
    benchmark::DoNotOptimize(dissolve.Step());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * state.range(0) / 8);
  CDirectDrawWindow::BackSurface.Release();
  InstallDisplayBackends(nullptr, nullptr);
}
BENCHMARK(DissolveStep)->Arg(16)->Arg(32);

}  // namespace
