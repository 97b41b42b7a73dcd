// The hot copies of the 2D layer on a 1024x768 frame, each beside a memcpy of
// the bytes it writes, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "display/Blit.h"
#include "display/ColorFilter.h"
#include "display/Draw.h"
#include "display/PixelRows.h"

namespace {

// Times whole-frame copies, fills, colour adds and the colour filter on memory surfaces, and then
// the row routines by themselves. Surfaces are allocated and patterned before the timed loop, and
// the byte rates count what a full destination frame holds, so they can be set against the Memcpy
// run of the same size. The row routines are reached through a table of cases, registered at
// start-up once for each build of the routines.
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 768;

// A frame with a little of everything.
void FillPattern(CMemorySurface& surface) {
  uint8_t* bytes = static_cast<uint8_t*>(surface.pixels);
  const size_t count = static_cast<size_t>(kWidth) * kHeight * surface.BytesPerPixel();
  // The cast keeps the low 8 bits: bytes 0, 1 and 2 become 0, 131 and 6. The shifted term adds one
  // every 512 bytes, so the pattern does not simply repeat every 256.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
}

void Memcpy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    // Together with the clobber, this keeps the compiler from dropping a copy whose result is not
    // read.
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// The sizes are 1,572,864 and 3,145,728 bytes, a frame at 2 and at 4 bytes a pixel.
BENCHMARK(Memcpy)->Arg(kWidth * kHeight * 2)->Arg(kWidth * kHeight * 4);

void Convert(benchmark::State& state, int from, int to) {
  CMemorySurface source(kWidth, kHeight, CPixelFormat(from));
  CMemorySurface destination(kWidth, kHeight, CPixelFormat(to));
  FillPattern(source);
  for (auto _ : state) {
    CopySurface(destination, source);
    benchmark::ClobberMemory();
  }
  // The destination's pixel size counts, so widening 565 to 32 bits belongs beside the 4-byte
  // Memcpy and narrowing beside the 2-byte one.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight *
                          destination.BytesPerPixel());
}
BENCHMARK_CAPTURE(Convert, R5G6B5ToX8R8G8B8, PIXEL_R5G6B5, PIXEL_X8R8G8B8);
BENCHMARK_CAPTURE(Convert, X8R8G8B8ToR5G6B5, PIXEL_X8R8G8B8, PIXEL_R5G6B5);
// The Raw cases have the same format on both sides, so they show the copy without a conversion.
BENCHMARK_CAPTURE(Convert, R5G6B5Raw, PIXEL_R5G6B5, PIXEL_R5G6B5);
BENCHMARK_CAPTURE(Convert, X8R8G8B8Raw, PIXEL_X8R8G8B8, PIXEL_X8R8G8B8);

// Clears about half of the pixels, in runs of 1 to 64 as sprites have
// them: black (the key below) is then as common as any other colour.
void KeyAboutHalf(CMemorySurface& surface) {
  // The fixed seed and run lengths counted in pixels clear the same pixels in both formats and on
  // each launch.
  std::mt19937 rng(9);
  const int bytes = surface.BytesPerPixel();
  uint8_t* pixels = static_cast<uint8_t*>(surface.pixels);
  const size_t count = static_cast<size_t>(kWidth) * kHeight;
  for (size_t at = 0; at < count;) {
    // Lengths are 1 to 64, cut to what is left so that the memset stays inside the surface; at
    // least one pixel is taken, so the loop ends.
    const size_t run = std::min<size_t>(rng() % 64 + 1, count - at);
    if (rng() % 2) std::memset(pixels + at * bytes, 0, run * bytes);
    at += run;
  }
}

void KeyedCopy(benchmark::State& state, int format) {
  CMemorySurface source(kWidth, kHeight, CPixelFormat(format));
  CMemorySurface destination(kWidth, kHeight, CPixelFormat(format));
  FillPattern(source);
  // Must follow FillPattern, which writes every byte and would wipe out the cleared runs.
  KeyAboutHalf(source);
  // The far edges name the last column and row, 1023 and 767, not the width and height.
  const CRect whole(0, 0, kWidth - 1, kHeight - 1);
  for (auto _ : state) {
    CopyRectColorKey(destination, whole, source, whole, 0xFF000000);
    benchmark::ClobberMemory();
  }
  // Counts the full frame, including the pixels that the key leaves unwritten.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight *
                          destination.BytesPerPixel());
}
BENCHMARK_CAPTURE(KeyedCopy, R5G6B5, PIXEL_R5G6B5);
BENCHMARK_CAPTURE(KeyedCopy, X8R8G8B8, PIXEL_X8R8G8B8);

void Fill(benchmark::State& state, int format) {
  CMemorySurface surface(kWidth, kHeight, CPixelFormat(format));
  const unsigned colour = 0xFF336699;
  const CRect whole(0, 0, kWidth - 1, kHeight - 1);
  for (auto _ : state) {
    FillRect(surface, whole, &colour);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * surface.BytesPerPixel());
}
BENCHMARK_CAPTURE(Fill, R5G6B5, PIXEL_R5G6B5);
// At three bytes a pixel this frame is 2,359,296 bytes, between the two Memcpy sizes.
BENCHMARK_CAPTURE(Fill, R8G8B8, PIXEL_R8G8B8);
BENCHMARK_CAPTURE(Fill, X8R8G8B8, PIXEL_X8R8G8B8);

void AddColor(benchmark::State& state, int bits) {
  CMemorySurface surface(kWidth, kHeight, CPixelFormat(bits == 16 ? PIXEL_R5G6B5 : PIXEL_X8R8G8B8));
  FillPattern(surface);
  // Built ahead of the loop, so the rate leaves out the cost of the tables.
  BuildBlendTables(16);
  for (auto _ : state) {
    // The choice is made once a frame, which is nothing beside 786,432 pixels. Each pass adds to
    // the surface the last one left.
    if (bits == 16)
      AddColor16(surface.pixels, 1, 2, 3, kWidth, kHeight, kWidth);
    else
      AddColor32(surface.pixels, 1, 2, 3, kWidth, kHeight, kWidth);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight * surface.BytesPerPixel());
}
BENCHMARK_CAPTURE(AddColor, Bits16, 16);
BENCHMARK_CAPTURE(AddColor, Bits32, 32);

// The whole software colour filter on a frame, as the game runs it.
class CBenchScreen : public IColorFilterScreen {
 public:
  explicit CBenchScreen(int format) : m_back(kWidth, kHeight, CPixelFormat(format)) { FillPattern(m_back); }
  CSurface* BackSurface() override { return &m_back; }
  // Reports no hardware, so the quad call below can stay empty while the filter works on the back
  // surface.
  bool IsHardware() const override { return false; }
  void DrawAdditiveQuad(uint32_t) override {}

 private:
  CMemorySurface m_back;
};

void ColorFilterApply(benchmark::State& state, int format) {
  CBenchScreen screen(format);
  // The filter is built on the screen, so the screen is declared first and outlives it.
  CColorFilter filter(screen);
  const unsigned colour = 0x00081018;
  filter.Create(&colour);
  for (auto _ : state) {
    filter.Apply();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWidth * kHeight *
                          screen.BackSurface()->BytesPerPixel());
}
BENCHMARK_CAPTURE(ColorFilterApply, R5G6B5, PIXEL_R5G6B5);
BENCHMARK_CAPTURE(ColorFilterApply, X8R8G8B8, PIXEL_X8R8G8B8);

// Each row routine over a whole frame in the portable and the AVX2 build,
// to show where the wider build pays.
constexpr int kPixels = static_cast<int>(kWidth * kHeight);

// One signature for all routines lets RowSet run them alike; the Add cases change the destination
// in place and ignore the source. The lambdas capture nothing, which is what lets them convert to
// plain function pointers.
struct CRowCase {
  const char* name;
  void (*run)(const CPixelRows& rows, uint8_t* to, const uint8_t* from);
};

const CRowCase kRowCases[] = {
    {"Widen565", [](const CPixelRows& r, uint8_t* to, const uint8_t* from) { r.widen565(to, from, kPixels, 0); }},
    {"Narrow565", [](const CPixelRows& r, uint8_t* to, const uint8_t* from) { r.narrow565(to, from, kPixels, 0); }},
    {"Keyed16", [](const CPixelRows& r, uint8_t* to, const uint8_t* from) { r.keyed16(to, from, kPixels, 0); }},
    {"Keyed32", [](const CPixelRows& r, uint8_t* to, const uint8_t* from) { r.keyed32(to, from, kPixels, 0); }},
    {"Add565", [](const CPixelRows& r, uint8_t* to, const uint8_t*) { r.add565(to, kPixels, 1, 2, 3); }},
    {"Add555", [](const CPixelRows& r, uint8_t* to, const uint8_t*) { r.add555(to, kPixels, 1, 2, 3); }},
    {"Add32", [](const CPixelRows& r, uint8_t* to, const uint8_t*) { r.add32(to, kPixels, 0x00081018); }},
};

void RowSet(benchmark::State& state, const CRowCase& c, const CPixelRows* rows) {
  // A null set becomes a skipped result with a message, so the other benchmarks still run.
  if (rows == nullptr) {
    state.SkipWithError("this processor has no AVX2");
    return;
  }
  // Sized for the widest case, 4 bytes a pixel; a 16-bit row uses the first half of it.
  std::vector<uint8_t> from(static_cast<size_t>(kPixels) * 4), to(from.size());
  for (size_t i = 0; i < from.size(); ++i) from[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  for (auto _ : state) {
    c.run(*rows, to.data(), from.data());
    benchmark::ClobberMemory();
  }
}

// The initialiser runs before main, so the cases are registered by the time the library looks for
// them. It must stay below kRowCases, and the captured references stay valid because that array
// lives as long as the program. Seven cases give fourteen benchmarks, such as
// RowSet/Widen565/Portable.
const bool kRowSetsRegistered = [] {
  for (const CRowCase& c : kRowCases) {
    benchmark::RegisterBenchmark((std::string("RowSet/") + c.name + "/Portable").c_str(),
                                 [&c](benchmark::State& state) { RowSet(state, c, &PortablePixelRows()); });
    benchmark::RegisterBenchmark((std::string("RowSet/") + c.name + "/Avx2").c_str(),
                                 [&c](benchmark::State& state) { RowSet(state, c, Avx2PixelRows()); });
  }
  return true;
}();

}  // namespace
