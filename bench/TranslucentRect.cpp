// The software translucent rectangle over a whole 1024 x 768 screen, at 16
// and 32 bits per pixel; compare with memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/Rect.h"
#include "display/TranslucentRect.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"

namespace {

// Blends one colour over a full surface in a 16-bit and a 32-bit format, with a 32-bit memcpy as
// the yardstick. BlendScreen does the work for both formats, and the BM_ functions choose which.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void BlendScreen(benchmark::State& state, int formatId) {
  CMemorySurface surface(kWidth, kHeight, CPixelFormat(formatId));
  std::memset(surface.pixels, 0x35, static_cast<size_t>(surface.RowBytes()) * kHeight);
  const CRect screen(0, 0, kWidth, kHeight);
  for (auto _ : state) {
    // The surface is filled once, before timing, so each blend works on the result of the one
    // before.
    DrawTranslucentRect(surface, screen, 0x80FF8040);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  // Pixels are the same for both formats but bytes are not, so compare formats by items and the
  // memcpy by bytes.
  state.SetBytesProcessed(state.iterations() * surface.RowBytes() * kHeight);
}

void BM_TranslucentRect16(benchmark::State& state) { BlendScreen(state, PIXEL_R5G6B5); }
void BM_TranslucentRect32(benchmark::State& state) { BlendScreen(state, PIXEL_X8R8G8B8); }

void BM_MemcpyScreen32(benchmark::State& state) {
  std::vector<uint32_t> from(kWidth * kHeight, 0x35353535), to(kWidth * kHeight);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(from.size() * sizeof(uint32_t)));
}

BENCHMARK(BM_TranslucentRect16);
BENCHMARK(BM_TranslucentRect32);
BENCHMARK(BM_MemcpyScreen32);

}  // namespace
