/*
 * Checks how coverage masks and solid boxes are blended into 16-bit and 32-bit pixel buffers.
 * Small buffers with known pixels test exact colours, partial coverage and clipping. A larger
 * random workload then runs through each blend path the machine offers, and its whole buffer must
 * equal the portable path's byte for byte.
 */
#include "platform/text/PixelBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using plat::PixelBuffer;

// A 4x3 buffer with a pitch wider than its rows, so that row arithmetic shows.
template <typename Pixel>
struct Buffer {
  // Each row has 4 visible pixels and 2 of padding. At() may be asked for x 4 and 5 to see that
  // the padding was left alone.
  static constexpr int kPitchPixels = 6;
  std::vector<Pixel> pixels = std::vector<Pixel>(kPitchPixels * 3, 0);
  PixelBuffer view;

  // The view points into this object's own vector, so a copied Buffer would still draw into the
  // original.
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
  // Index 6 + 2 is the pixel at (2, 1). Its alpha must survive the blend, while the COLORREF
  // 0x804020, with blue on top, becomes 0x204080.
  argb.pixels[argb.kPitchPixels + 2] = 0xAB000000;
  plat::BlendCoverage(argb.view, 2, 1, {kFull, 1, 1, 1}, 0x00804020);
  EXPECT_EQ(argb.At(2, 1), 0xAB204080u) << "alpha kept, COLORREF swapped into RGB order";
}

TEST(BlendCoverage, PartialCoverageMovesPartWay) {
  Buffer<uint32_t> argb(32, 0xFF0000, 0x00FF00, 0x0000FF);
  // Coverage 128 of white over black should give 255 * 128 / 255 = 128 in each channel.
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
  // Black at half coverage over a red of 31 lands near 15. The bounds leave room for rounding to
  // five bits.
  const int red = (rgb555.At(0, 0) >> 10) & 0x1F;
  EXPECT_GT(red, 10);
  EXPECT_LT(red, 20);
}

TEST(BlendCoverage, ClipsToTheBufferOnEverySide) {
  Buffer<uint32_t> argb(32, 0xFF0000, 0x00FF00, 0x0000FF);
  // Placed at (-1, -1), the 6 x 5 mask reaches one pixel past each side of the 4 x 3 picture. A
  // missed clip on the right would show in the padding column 4.
  std::vector<uint8_t> mask(6 * 5, 255);
  plat::BlendCoverage(argb.view, -1, -1, {mask.data(), 6, 5, 6}, 0x00FFFFFF);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_EQ(argb.At(x, y), x < 4 ? 0xFFFFFFu : 0u) << x << "," << y;
    }
  }
  // Just the corner pixel (3, 2) of this box lies inside the buffer.
  plat::FillSolid(argb.view, 3, 2, 10, 10, 0x000000FF);
  EXPECT_EQ(argb.At(3, 2), 0xFF0000u);
  EXPECT_EQ(argb.At(4, 2), 0u) << "padding beyond the row stays";
}

// Every way the blend can take must give the portable way's pixels, over
// every 16-bit value, random 32-bit backgrounds, every coverage, masks of
// every width with and without padding, and clipping on every side.
struct Format {
  int bits;
  uint32_t r, g, b;
};
// Besides the usual layouts there is one with red and blue swapped and one with four bits a
// channel.
const Format kFormats[] = {
    {16, 0xF800, 0x07E0, 0x001F}, {16, 0x7C00, 0x03E0, 0x001F}, {32, 0xFF0000, 0x00FF00, 0x0000FF},
    {32, 0x0000FF, 0x00FF00, 0xFF0000}, {16, 0x0F00, 0x00F0, 0x000F},
};

// The random numbers depend on the seed and format but not on the path, so two paths given the
// same seed start from the same pixels and blend the same masks. A random call that ran for one
// path alone would break the comparison.
std::vector<uint8_t> BlendedBy(plat::BlendPath path, const Format& format, int seed) {
  constexpr int kWidth = 256;
  constexpr int kHeight = 256;
  constexpr int kPitchPixels = kWidth + 8;  // bytes past each row must stay as they are
  const int bytes = format.bits / 8;
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(static_cast<size_t>(kPitchPixels) * kHeight * bytes);
  for (size_t i = 0; i < pixels.size() / bytes; ++i) {
    // The buffer has 264 * 256 = 67,584 pixels, more than the 65,536 values of 16 bits. The copy
    // takes the low two bytes of the index on a little-endian machine.
    const uint32_t value = bytes == 2 ? static_cast<uint32_t>(i) : random();  // every 16-bit value
    std::memcpy(&pixels[i * bytes], &value, bytes);
  }
  const PixelBuffer view{pixels.data(), kWidth, kHeight, kPitchPixels * bytes, format.bits,
                         format.r, format.g, format.b};
  // Large enough for the biggest mask: 40 rows with the width 40 rounded up to a pitch of 48.
  std::vector<uint8_t> mask(64 * 48);
  for (int round = 0; round < 400; ++round) {
    const int width = 1 + static_cast<int>(random() % 40);
    const int height = 1 + static_cast<int>(random() % 40);
    const int pitch = random() % 2 ? width : (width + 15) / 16 * 16;
    for (int i = 0; i < pitch * height; ++i) {
      // Runs of empty and full coverage, as in glyphs, between any values.
      const uint32_t pick = random() % 4;
      mask[i] = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(random());
    }
    // x runs from -20 to 275, so masks of up to 40 pixels can cross either edge or miss the buffer
    // entirely.
    const int x = static_cast<int>(random() % (kWidth + 40)) - 20;
    const int y = static_cast<int>(random() % (kHeight + 40)) - 20;
    plat::BlendCoverageBy(path, view, x, y, {mask.data(), width, height, pitch}, random() & 0xFFFFFF);
  }
  // Every coverage over every pixel.
  std::vector<uint8_t> ramp(kWidth * kHeight);
  // As 7 is odd, 256 neighbouring entries take each coverage value once, so each row meets the
  // full range. The seed shifts which pixel gets which value.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i * 7 + seed);
  plat::BlendCoverageBy(path, view, 0, 0, {ramp.data(), kWidth, kHeight, kWidth}, 0x00C08040);
  return pixels;
}

TEST(BlendCoverage, EveryPathGivesThePortablePixels) {
  for (const plat::BlendPath path : {plat::BlendPath::Lanes, plat::BlendPath::WideLanes}) {
    // A path the processor lacks is skipped. The check after the loop demands that Lanes can run,
    // so the test cannot pass without comparing anything.
    if (!plat::CanBlendBy(path)) continue;
    for (const Format& format : kFormats) {
      for (int seed = 1; seed <= 3; ++seed) {
        // Comparing inside EXPECT_TRUE keeps a failure from printing both buffers.
        EXPECT_TRUE(BlendedBy(path, format, seed) == BlendedBy(plat::BlendPath::Portable, format, seed))
            << "path " << static_cast<int>(path) << ", red mask " << std::hex << format.r;
      }
    }
  }
  EXPECT_TRUE(plat::CanBlendBy(plat::BlendPath::Lanes));
}

}  // namespace
