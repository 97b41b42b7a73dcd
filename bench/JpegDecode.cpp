// Decoding a 1024 x 768 JPEG into the screen's 16- and 32-bit formats, beside
// libjpeg-turbo's own decode of the same bytes to RGB rows: the difference is
// the cost of our conversion.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/Core.h"
#include "display/Surface.h"
#include "platform/jpeg/JpegDecoder.h"
#include "scene/PictureItem.h"
#include "tests/JpegMaker.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

const std::vector<uint8_t>& Picture() {
  // Smooth gradients with some texture: what backgrounds look like.
  static const std::vector<uint8_t> bytes = MakeJpeg(
      kWidth, kHeight,
      [](int x, int y) {
        const uint32_t texture = uint32_t((x * 7 + y * 13) ^ (x * y)) & 31;
        return uint32_t(x / 4 + texture) % 256 << 16 | uint32_t(y / 3 + texture) % 256 << 8 | uint32_t(x + y) / 8 % 256;
      },
      85);
  return bytes;
}

void LibjpegToRgb(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = Picture();
  std::vector<uint8_t> rgb;
  std::string error;
  int width = 0, height = 0;
  for (auto _ : state) {
    if (!jpeg::Decompress(bytes.data(), bytes.size(), width, height, rgb, error)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(LibjpegToRgb)->Unit(benchmark::kMillisecond);

void DecodeIntoSurface(benchmark::State& state, int format) {
  GetCore();  // the core installs the screen converters
  const std::vector<uint8_t>& bytes = Picture();
  CMemorySurface surface(kWidth, kHeight, CPixelFormat(format));
  plat::CJpegDecoder decoder;
  for (auto _ : state) {
    if (DecodeJpegInto(decoder, bytes.data(), bytes.size(), surface) != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(surface.pixels);
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK_CAPTURE(DecodeIntoSurface, Rgb565, int(PIXEL_R5G6B5))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeIntoSurface, Argb32, int(PIXEL_X8R8G8B8))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeIntoSurface, Bgr24, int(PIXEL_R8G8B8))->Unit(benchmark::kMillisecond);

}  // namespace
