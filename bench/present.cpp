// Presenting a finished 1024x768 frame through the headless display (its
// conversion into the stored frame) beside a memcpy of the frame's bytes and
// the 2D layer's widening row over the same 16-bit frame, measured in the
// same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "display/PixelRows.h"
#include "platform/display/HeadlessDisplay.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

std::vector<uint8_t> Pattern(size_t bytes) {
  std::vector<uint8_t> frame(bytes);
  for (size_t i = 0; i < bytes; ++i) frame[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  return frame;
}

void Memcpy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(kWidth) * kHeight * static_cast<size_t>(state.range(0)) / 8;
  const std::vector<uint8_t> from = Pattern(bytes);
  std::vector<uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(Memcpy)->Arg(16)->Arg(32);

// The fastest 5-6-5 to 8-8-8 row the 2D layer has, over every row.
void WidenRow565(benchmark::State& state) {
  const std::vector<uint8_t> from = Pattern(size_t{kWidth} * kHeight * 2);
  std::vector<uint32_t> to(size_t{kWidth} * kHeight);
  const CPixelRows& rows = PixelRows();
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      rows.widen565(reinterpret_cast<uint8_t*>(to.data() + y * kWidth), from.data() + y * kWidth * 2, kWidth, 0);
    }
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(from.size()));
}
BENCHMARK(WidenRow565);

void Present(benchmark::State& state, plat::FrameLayout layout) {
  const int bytesPerPixel = plat::BitsPerPixel(layout) / 8;
  const std::vector<uint8_t> pixels = Pattern(static_cast<size_t>(kWidth) * kHeight * bytesPerPixel);
  const plat::Frame frame{pixels.data(), kWidth, kHeight, kWidth * bytesPerPixel, layout};
  plat::HeadlessDisplay display;
  display.Open({kWidth, kHeight, false, "bench"});
  for (auto _ : state) {
    benchmark::DoNotOptimize(display.Present(frame));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pixels.size()));
}
BENCHMARK_CAPTURE(Present, R5G6B5, plat::FrameLayout::R5G6B5);
BENCHMARK_CAPTURE(Present, R5G5B5, plat::FrameLayout::R5G5B5);
BENCHMARK_CAPTURE(Present, X8R8G8B8, plat::FrameLayout::X8R8G8B8);

}  // namespace
