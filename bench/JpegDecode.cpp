// Decoding a 1024 x 768 JPEG into the screen's 16- and 32-bit formats, beside
// libjpeg-turbo's own decode of the same bytes to RGB rows: the difference is
// the cost of our conversion.
#include <benchmark/benchmark.h>

#include <vector>

#include <jpeglib.h>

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
  std::vector<uint8_t> rgb(size_t(kWidth) * kHeight * 3);
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  for (auto _ : state) {
    jpeg_mem_src(&info, bytes.data(), bytes.size());
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = rgb.data() + size_t(info.output_scanline) * kWidth * 3;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    benchmark::DoNotOptimize(rgb.data());
  }
  jpeg_destroy_decompress(&info);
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
