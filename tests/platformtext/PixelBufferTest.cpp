#include "platform/text/PixelBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using plat::PixelBuffer;

// A 4x3 buffer with a pitch wider than its rows, so that row arithmetic shows.
template <typename Pixel>
struct Buffer {
  static constexpr int kPitchPixels = 6;
  std::vector<Pixel> pixels = std::vector<Pixel>(kPitchPixels * 3, 0);
  PixelBuffer view;

  Buffer(int bits, uint32_t r, uint32_t g, uint32_t b) {
    view = {pixels.data(), 4, 3, kPitchPixels * static_cast<int>(sizeof(Pixel)), bits, r, g, b};
  }
  Pixel At(int x, int y) const { return pixels[y * kPitchPixels + x]; }
};

const uint8_t kFull[4] = {255, 255, 255, 255};

TEST(BlendCoverage, FullCoveragePacksTheColourExactly) {
  Buffer<uint16_t> rgb565(16, 0xF800, 0x07E0, 0x001F);
  plat::BlendCoverage(rgb565.view, 1, 1, {kFull, 1, 1, 1}, 0x0000FF);  // red
  EXPECT_EQ(rgb565.At(1, 1), 0xF800);
  EXPECT_EQ(rgb565.At(0, 1), 0);

  Buffer<uint32_t> argb(32, 0xFF0000, 0x00FF00, 0x0000FF);
  argb.pixels[argb.kPitchPixels + 2] = 0xAB000000;
  plat::BlendCoverage(argb.view, 2, 1, {kFull, 1, 1, 1}, 0x00804020);
  EXPECT_EQ(argb.At(2, 1), 0xAB204080u) << "alpha kept, COLORREF swapped into RGB order";
}

TEST(BlendCoverage, PartialCoverageMovesPartWay) {
  Buffer<uint32_t> argb(32, 0xFF0000, 0x00FF00, 0x0000FF);
  const uint8_t half = 128;
  plat::BlendCoverage(argb.view, 0, 0, {&half, 1, 1, 1}, 0x00FFFFFF);
  const uint32_t p = argb.At(0, 0);
  EXPECT_EQ(p & 0xFF, 128u);
  EXPECT_EQ((p >> 8) & 0xFF, 128u);
  EXPECT_EQ((p >> 16) & 0xFF, 128u);

  Buffer<uint16_t> rgb555(16, 0x7C00, 0x03E0, 0x001F);
  rgb555.pixels[0] = 0x7FFF;  // white
  const uint8_t none = 0;
  plat::BlendCoverage(rgb555.view, 0, 0, {&none, 1, 1, 1}, 0);
  EXPECT_EQ(rgb555.At(0, 0), 0x7FFF) << "zero coverage leaves the pixel";
  plat::BlendCoverage(rgb555.view, 0, 0, {&half, 1, 1, 1}, 0);
  const int red = (rgb555.At(0, 0) >> 10) & 0x1F;
  EXPECT_GT(red, 10);
  EXPECT_LT(red, 20);
}

TEST(BlendCoverage, ClipsToTheBufferOnEverySide) {
  Buffer<uint32_t> argb(32, 0xFF0000, 0x00FF00, 0x0000FF);
  std::vector<uint8_t> mask(6 * 5, 255);
  plat::BlendCoverage(argb.view, -1, -1, {mask.data(), 6, 5, 6}, 0x00FFFFFF);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(argb.At(x, y), x < 4 ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  }
  plat::FillSolid(argb.view, 3, 2, 10, 10, 0x000000FF);
  EXPECT_EQ(argb.At(3, 2), 0xFF0000u);
  EXPECT_EQ(argb.At(4, 2), 0u) << "padding beyond the row stays";
}

}  // namespace
