/*
 * Checks the movie pixel routines against results worked out by hand or by a slow reference
 * scaler. The scaler tests feed pictures with known steps and read the weights back from the
 * output, then compare each 32-bit build with the reference byte for byte. The remaining tests
 * take dithering, row copies, blends, run-length masks and clipped copies on pictures of a few
 * pixels. Buffers are often larger than the output and filled with a marker value, so that writes
 * outside the expected pixels show up.
 */
#include "video/MoviePixels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

// Red sits in bits 10 to 14, so 31 gives 0x7C00. Nothing is masked: a level above 31 would spill
// into bit 15.
uint16_t Red555(int red) { return static_cast<uint16_t>(red << 10); }

// A 640-pixel-wide picture whose every group of `period` pixels repeats the
// given values, built by `make`.
template <typename Pixel, typename Make>
std::vector<Pixel> Repeating(int rows, const std::vector<int>& values, Make make) {
  // The pattern restarts at each row, so all rows are equal. Mixing two equal rows changes
  // nothing, because the weights add up to the divisor, and the output shows the horizontal
  // weights alone.
  std::vector<Pixel> picture(size_t(kScaleSourceWidth) * rows);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = make(values[(i % kScaleSourceWidth) % values.size()]);
  return picture;
}

// The steps of 4 make the weights readable. At 4:5 the second output is (1 x 0 + 3 x 4) / 4 = 3
// and the fourth (3 x 8 + 1 x 12) / 4 = 9. At 5:8 the seventh is (3 x 12 + 5 x 16) / 8 = 14.5,
// which is cut to 14.
TEST(MovieScalers, HorizontalWeightsOfEachRatio) {
  struct Case {
    const char* name;
    void (*scale)(const void*, void*, int, int);
    int inRows, outWidth, outRows;
    std::vector<int> in, out;
  };
  const Case cases[] = {
      {"555 4:5", Scale555x4to5, 4, 800, 5, {0, 4, 8, 12}, {0, 3, 6, 9, 12}},
      {"555 5:8", Scale555x5to8, 5, 1024, 8, {0, 4, 8, 12, 16}, {0, 1, 4, 7, 8, 12, 14, 16}},
      {"565 5:8", Scale565x5to8, 5, 1024, 8, {0, 4, 8, 12, 16}, {0, 1, 4, 7, 8, 12, 14, 16}},
  };
  for (const Case& c : cases) {
    // The function pointer tells the format: red starts at bit 11 in 565 and at bit 10 in 555. The
    // read-back below must use the same shift.
    const auto source = Repeating<uint16_t>(c.inRows, c.in, [&](int v) {
      return static_cast<uint16_t>(c.scale == Scale565x5to8 ? v << 11 : v << 10);
    });
    // The fill reads back as red 31 in 565 and 63 in 555. Neither is an expected value, so a pixel
    // left undrawn fails.
    std::vector<uint16_t> out(size_t(c.outWidth) * c.outRows, 0xFFFF);
    c.scale(source.data(), out.data(), c.inRows, c.outWidth);
    for (int row = 0; row < c.outRows; ++row) {
      for (int x = 0; x < c.outWidth; ++x) {
        const int red = out[size_t(row) * c.outWidth + x] >> (c.scale == Scale565x5to8 ? 11 : 10);
        ASSERT_EQ(red, c.out[x % c.out.size()]) << c.name << " row " << row << " x " << x;
      }
    }
  }

  // The 32-bit 5:8 scaler weighs its fourth output 2:6.
  const auto argb = Repeating<uint32_t>(5, {0, 8, 16, 24, 32}, [](int v) { return uint32_t(v) * 0x01010101u; });
  std::vector<uint32_t> out(1024 * 8);
  ScaleARGB32x5to8(argb.data(), out.data(), 5, 1024);
  // The fourth is (2 x 8 + 6 x 16) >> 3 = 14 and the seventh (3 x 24 + 5 x 32) >> 3 = 29.
  // Multiplying by 0x01010101 puts the value in all four bytes, so alpha is checked along with the
  // colours.
  const int expected[8] = {0, 3, 8, 14, 17, 24, 29, 32};
  for (int x = 0; x < 16; ++x) EXPECT_EQ(out[7 * 1024 + x], uint32_t(expected[x % 8]) * 0x01010101u) << x;
}

TEST(MovieScalers, VerticalWeightsAndIncompleteGroups) {
  // Rows of red 0, 4, 8, 12 give rows 0, 3, 6, 9, 12; the fifth source row
  // starts a group that is not complete and is not drawn.
  std::vector<uint16_t> source(size_t(kScaleSourceWidth) * 5);
  for (int row = 0; row < 5; ++row) {
    for (int x = 0; x < kScaleSourceWidth; ++x) source[size_t(row) * kScaleSourceWidth + x] = Red555(4 * row);
  }
  const int pitch = 820;
  // Ten rows leave room for a second group. Were the incomplete one drawn, it would land in row 5
  // of this buffer, where the marker shows it, and not in memory beyond.
  std::vector<uint16_t> out(size_t(pitch) * 10, 0xABCD);
  Scale555x4to5(source.data(), out.data(), 5, pitch);
  const int expected[5] = {0, 3, 6, 9, 12};
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(out[size_t(row) * pitch + 799] >> 10, expected[row]) << row;
    EXPECT_EQ(out[size_t(row) * pitch + 800], 0xABCD) << "past the row";
  }
  EXPECT_EQ(out[size_t(5) * pitch], 0xABCD) << "incomplete group";

  // 24-bit sources scale in 8-bit channels, then pack.
  std::vector<uint8_t> rgb(size_t(kScaleSourceWidth) * 4 * 3, 200);
  // A flat 200 keeps its value through any weights that add up to the divisor, which leaves the
  // packing to be seen: alpha filled with 255 in ARGB32, and 25, 50, 25 in the fields of 565.
  std::vector<uint32_t> argb(800 * 5);
  std::vector<uint16_t> rgb565(800 * 5);
  ScaleRGB24ToARGB32x4to5(rgb.data(), argb.data(), 4, 800);
  ScaleRGB24To565x4to5(rgb.data(), rgb565.data(), 4, 800);
  EXPECT_EQ(argb[800 * 5 - 1], 0xFFC8C8C8u);
  EXPECT_EQ(rgb565[123], (200 >> 3) << 11 | (200 >> 2) << 5 | 200 >> 3);
}

// The 32-bit scalers as the weights describe them: each channel of each
// stretched pixel is (a x p + b x q) >> shift of two source pixels, then each
// output row the same of two stretched rows.
struct ScalerWeights {
  // `in` source pixels or rows become `out`, so `taps` needs `out` entries. The weights a and b
  // must add up to 1 << shift, or flat areas would change level.
  int in, out, shift;
  // A plain copy has b = 0, yet ib must still be an index inside the group, because the reference
  // reads both pixels before it weighs them.
  std::vector<std::array<int, 4>> taps;  // {ia, a, ib, b}
};

// The third entry, {1, 2, 2, 2}, gives (2 x p1 + 2 x p2) >> 2, the mean of the second and third
// pixels. The same table serves columns and rows.
const ScalerWeights k4to5 = {4, 5, 2, {{0, 4, 0, 0}, {0, 1, 1, 3}, {1, 2, 2, 2}, {2, 3, 3, 1}, {3, 4, 3, 0}}};
const ScalerWeights k5to8 = {
    5, 8, 3, {{0, 8, 0, 0}, {0, 5, 1, 3}, {1, 8, 1, 0}, {1, 2, 2, 6}, {2, 7, 3, 1}, {3, 8, 3, 0}, {3, 3, 4, 5}, {4, 8, 4, 0}}};

// Stretches the rows of a group sideways first, then mixes pairs of them downwards. Both passes
// cut off the fraction, so doing them in the other order or in one step could change the lowest
// bit of a channel. The pitch counts output pixels.
void ReferenceScale(const ScalerWeights& w, const uint8_t* source, int inBytes, uint8_t* destination, int outBytes,
                    int rows, int pitch) {
  const int outWidth = kScaleSourceWidth / w.in * w.out;
  const auto mix = [&](const std::array<int, 4>& tap, const uint8_t* p, const uint8_t* q) {
    // Computed in int, as 8 x 255 does not fit a byte. The weights add up to 1 << shift, so the
    // result is at most 255 again and the later casts lose nothing.
    std::array<int, 4> c;
    for (int i = 0; i < 4; ++i) c[i] = (tap[1] * p[i] + tap[3] * q[i]) >> w.shift;
    return c;
  };
  // Stops at the last whole group: 13 rows at 4:5 give groups at rows 0, 4 and 8, and the
  // thirteenth row is ignored. Fewer rows than one group draw nothing.
  for (int group = 0; group + w.in <= rows; group += w.in) {
    std::vector<std::vector<uint8_t>> stretched(size_t(w.in), std::vector<uint8_t>(size_t(outWidth) * 4));
    for (int r = 0; r < w.in; ++r) {
      for (int x = 0; x < outWidth; ++x) {
        const auto& tap = w.taps[size_t(x % w.out)];
        // Index within the group to source pixel. At 5:8, x = 11 is the fourth output of the
        // second group, whose tap {1, 2, 2, 6} reads pixels 5 + 1 and 5 + 2. Three-byte pixels get
        // alpha 255, which the mixing keeps.
        const auto pixel = [&](int index) {
          const uint8_t* p = source + (size_t(group + r) * kScaleSourceWidth + size_t(x / w.out * w.in + index)) * inBytes;
          return std::array<uint8_t, 4>{p[0], p[1], p[2], inBytes == 4 ? p[3] : uint8_t(255)};
        };
        // The two arrays are temporaries that live until the end of this statement, so their
        // data() pointers hold for the call and must not be stored.
        const auto c = mix(tap, pixel(tap[0]).data(), pixel(tap[2]).data());
        for (int i = 0; i < 4; ++i) stretched[size_t(r)][size_t(x) * 4 + i] = uint8_t(c[i]);
      }
    }
    for (int k = 0; k < w.out; ++k) {
      const auto& tap = w.taps[size_t(k)];
      uint8_t* row = destination + (size_t(group / w.in * w.out + k) * pitch) * outBytes;
      for (int x = 0; x < outWidth; ++x) {
        const auto c = mix(tap, &stretched[size_t(tap[0])][size_t(x) * 4], &stretched[size_t(tap[2])][size_t(x) * 4]);
        if (outBytes == 4) {
          for (int i = 0; i < 4; ++i) row[x * 4 + i] = uint8_t(c[i]);
        } else {
          // Byte 0 is blue and byte 2 red. The channels are packed after both passes, without
          // dither, so no precision is lost between them. The copy by memcpy needs no alignment of
          // the byte buffer.
          const uint16_t v = uint16_t((c[2] >> 3) << 11 | (c[1] >> 2) << 5 | c[0] >> 3);
          std::memcpy(row + x * 2, &v, 2);
        }
      }
    }
  }
}

// Every build of every 32-bit scaler, on noise with saturated runs and on
// all-black and all-white pictures, read at every byte alignment, for row
// counts that end on a whole group and on every kind of incomplete one.
TEST(MovieScalers, Every32BitBuildGivesWhatTheWeightsGive) {
  std::vector<std::pair<const char*, const MovieScalers32*>> builds = {{"baseline", &BaselineMovieScalers32()}};
  if (const MovieScalers32* avx2 = Avx2MovieScalers32()) builds.emplace_back("avx2", avx2);
  // Row counts from 0 to 13 reach every remainder of both ratios.
  constexpr int kMaxRows = 13, kAlignments = 4;
  const size_t pictureBytes = size_t(kScaleSourceWidth) * kMaxRows * 4;
  std::mt19937 random(11);
  std::vector<uint8_t> noise(pictureBytes);
  // Every seventh byte is 0 or 255 in turn: byte 0 is 0, byte 7 is 255. Seven shares no factor
  // with 3 or 4, so the extremes reach every channel of both pixel sizes.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = i % 7 == 0 ? uint8_t(i % 2 * 255) : uint8_t(random());
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } pictures[] = {{"noise", noise},
                  {"black", std::vector<uint8_t>(pictureBytes, 0)},
                  {"white", std::vector<uint8_t>(pictureBytes, 255)}};
  std::vector<uint8_t> buffer(pictureBytes + kAlignments);
  for (const auto& [name, build] : builds) {
    const struct {
      const char* name;
      MovieScaler scale;
      const ScalerWeights& weights;
      int inBytes, outBytes;
    } scalers[] = {{"ARGB32 4:5", build->argb32x4to5, k4to5, 4, 4},
                   {"ARGB32 5:8", build->argb32x5to8, k5to8, 4, 4},
                   {"RGB24 to 565 4:5", build->rgb24To565x4to5, k4to5, 3, 2},
                   {"RGB24 to ARGB32 4:5", build->rgb24ToArgb32x4to5, k4to5, 3, 4}};
    for (const auto& s : scalers) {
      for (const auto& picture : pictures) {
        for (int alignment = 0; alignment < kAlignments; ++alignment) {
          uint8_t* source = buffer.data() + alignment;
          std::copy(picture.bytes.begin(), picture.bytes.end(), source);
          for (int rows = 0; rows <= kMaxRows; ++rows) {
            SCOPED_TRACE(testing::Message() << name << " " << s.name << " " << picture.name << " alignment " << alignment
                                            << " rows " << rows);
            const int pitch = kScaleSourceWidth / s.weights.in * s.weights.out + 3;
            // One group more than 13 rows can fill, so a scaler that draws the incomplete group
            // writes inside the buffer and is caught by the comparison.
            const size_t size = size_t(pitch) * (kMaxRows / s.weights.in + 1) * s.weights.out * s.outBytes;
            // Both buffers start with the same fill, so comparing them whole also proves that the
            // 3 spare pixels of each row and the undrawn rows stay untouched.
            std::vector<uint8_t> expected(size, 0xA5), out(size, 0xA5);
            ReferenceScale(s.weights, source, s.inBytes, expected.data(), s.outBytes, rows, pitch);
            s.scale(source, out.data(), rows, pitch);
            ASSERT_EQ(out, expected);
          }
        }
      }
    }
  }
}

TEST(MovieDither, BlackAndWhiteStayAndTheTableRunsBackwards) {
  for (bool rgb565 : {false, true}) {
    auto convert = rgb565 ? ConvertARGB32ToRGB565Dither : ConvertARGB32ToRGB555Dither;
    std::vector<uint32_t> black(16, 0), white(16, 0xFFFFFFFF);
    std::vector<uint16_t> out(16);
    convert(black.data(), out.data(), 4, 4, 4);
    // The 5-bit fields stay 0; a 6-bit green may take up an offset of 7 - 3.
    for (uint16_t p : out) EXPECT_EQ(p & (rgb565 ? 0xF81F : 0xFFFF), 0);
    // White plus an offset passes 255, and the sum must stop there: 255 + 7 kept in a byte would
    // wrap to 6 and turn white pixels black.
    convert(white.data(), out.data(), 4, 4, 4);
    for (uint16_t p : out) EXPECT_EQ(p, rgb565 ? 0xFFFF : 0x7FFF);
  }
  // Grey 6 over three rows: the first row uses table row 3, the second row 2.
  // Row 3 pixel 0 {0, 5, 0}: B 3, G 8, R 3 -> 555 (0, 1, 0); pixel 1 {6, 3, 6}:
  // B 9, G 6, R 9 -> (1, 0, 1). Row 2 pixel 0 {7, 3, 7} -> (1, 0, 1).
  std::vector<uint8_t> grey(4 * 3 * 3, 6);
  std::vector<uint16_t> out(4 * 3);
  // Grey 6 lies just under 8, the first step of a 5-bit field, so the size of the offset decides
  // between 0 and 1. Table rows taken in another order would change the pixels.
  ConvertRGB24ToRGB555Dither(grey.data(), out.data(), 4, 3, 4);
  EXPECT_EQ(out[0], 0x0020);
  EXPECT_EQ(out[1], 0x0401);
  EXPECT_EQ(out[4], 0x0401);
  ConvertRGB24ToRGB565Dither(grey.data(), out.data(), 4, 3, 4);
  EXPECT_EQ(out[0], 2 << 5);  // green 8 >> 2
}

TEST(MovieCopies, NegativePitchWritesBottomUp) {
  const int width = 3, rows = 2;
  const uint32_t source[6] = {1, 2, 3, 4, 5, 6};
  uint32_t out[8] = {};
  // The result is in bytes: 2 x 3 x 4 = 24 when the rows go up, and (4 - 3) x 4 = 4, the spare
  // pixel, when they go down. The destination is passed as the lowest address of the block in both
  // cases, so the second source row lands at out[0].
  EXPECT_EQ(CopyRows32(source, out, width, rows, -width), 2 * width * 4);
  EXPECT_EQ(out[0], 4u);
  EXPECT_EQ(out[3], 1u);
  EXPECT_EQ(CopyRows32(source, out, width, rows, 4), 4);

  const uint8_t rgb[6] = {10, 20, 30, 40, 50, 60};
  uint32_t argb[2] = {};
  EXPECT_EQ(ConvertRGB24ToARGB32(rgb, argb, 1, 2, -1), 8);
  EXPECT_EQ(argb[0], 0xFF3C3228u);  // the second source row lands first
  EXPECT_EQ(argb[1], 0xFF1E140Au);

  // A width of zero or less must write nothing; a single pixel, even a 16-bit one, would show in
  // this value.
  uint32_t untouched = 0x12345678;
  CopyRows32(source, &untouched, 0, 1, 0);
  ConvertARGB32ToRGB565Dither(source, &untouched, -4, 1, 4);
  EXPECT_EQ(untouched, 0x12345678u);
}

TEST(MovieBlends, ConstantAlphaKeepsGivesOrMixes) {
  struct Case {
    int alpha;
    uint8_t expected;
  };
  // Alpha counts in 256ths of the source. Over black the old 200 keeps 256 - alpha parts: alpha 64
  // leaves 200 x 192 / 256 = 150.
  const Case cases[] = {{0, 200}, {256, 0}, {128, 100}, {64, 150}};
  for (const Case& c : cases) {
    const uint32_t source[2] = {0, 0};
    uint32_t destination[3] = {0xC8C8C8C8u, 0xC8C8C8C8u, 0x77};
    EXPECT_EQ(AlphaBlendRows32(source, destination, c.alpha, 2, 1, 3), 4);
    EXPECT_EQ(destination[1], uint32_t(c.expected) * 0x01010101u) << c.alpha;
    EXPECT_EQ(destination[2], 0x77u);
  }
  const uint16_t source565[2] = {0xF800, 0x07E0};
  uint16_t destination565[2] = {0x001F, 0x001F};
  AlphaBlendRows565(source565, destination565, 256, 2, 1, 2);
  EXPECT_EQ(destination565[0], 0xF800);
  EXPECT_EQ(destination565[1], 0x07E0);
  // Red 31 and blue 31 each stand for 248 in 8 bits; half of that is 124, which packs to 15 in
  // both fields.
  const uint16_t source555 = 0x7C00;
  uint16_t destination555 = 0x001F;
  AlphaBlendRows555(&source555, &destination555, 128, 1, 1, 1);
  EXPECT_EQ(destination555, (124 >> 3) << 10 | (124 >> 3));  // both halves of 248

  // The colours are not premultiplied: alpha is applied during the blend, so white with alpha 0
  // must leave the black below as it is.
  const uint32_t translucent[2] = {0x80FF0000u, 0x00FFFFFFu};  // half-opaque red, transparent white
  uint32_t below[2] = {0xFF000000u, 0xFF000000u};
  AlphaBlendPixels32(translucent, below, 2, 1, 2);
  EXPECT_EQ(below[0], 0xFF7F0000u);  // 128 x 255 >> 8
  EXPECT_EQ(below[1], 0xFF000000u);
  uint16_t below565 = 0;
  AlphaBlendPixels32To565(translucent, &below565, 1, 1, 1);
  EXPECT_EQ(below565, (127 >> 3) << 11);
}

TEST(MovieMask, RunsCrossRowsAndStopAtThePlanesEnd) {
  const int width = 3, height = 2, pitch = 4;
  const uint32_t picture[6] = {0x10101010, 0x20202020, 0x30303030, 0x40404040, 0x50505050, 0x60606060};
  uint32_t output[8];
  std::fill(output, output + 8, 0x80808080u);
  // Two pixels kept, three copied (the run crosses into row 1), one left
  // unreached by a plane that ends early.
  const uint8_t mask[] = {1, 0, 2, 31};
  // The mask is pairs of run length less one and level: {1, 0} keeps two pixels and {2, 31} copies
  // three. Runs count picture pixels, so the second goes from output[2] to output[4] without using
  // up the padding at output[3].
  ComposeMask32(mask, sizeof mask, picture, output, width, height, pitch);
  EXPECT_EQ(output[0], 0x80808080u);
  EXPECT_EQ(output[1], 0x80808080u);
  EXPECT_EQ(output[2], 0x30303030u);
  EXPECT_EQ(output[3], 0x80808080u) << "pitch padding";
  EXPECT_EQ(output[4], 0x40404040u);
  EXPECT_EQ(output[5], 0x50505050u);
  EXPECT_EQ(output[6], 0x80808080u);

  // Level 16 mixes: out + (picture - out) x 128 / 256; levels above 31 copy.
  std::fill(output, output + 8, 0x80808080u);
  const uint8_t mixed[] = {0, 16, 0, 200, 255, 0};
  // The level 16 pixel gives 128 + (16 - 128) / 2 = 72, or 0x48. The last run is far longer than
  // the four pixels left and must end with the picture.
  ComposeMask32(mixed, sizeof mixed, picture, output, width, height, pitch);
  EXPECT_EQ(output[0], 0x48484848u);
  EXPECT_EQ(output[1], 0x20202020u);

  const uint16_t picture16[2] = {0x0421, 0x0421};
  uint16_t output16[2] = {0x7FFF, 0x7FFF};
  const uint8_t half[] = {0, 16, 0, 0};
  ComposeMask16(half, sizeof half, picture16, output16, 2, 1, 2, false);
  // 0x0421 is a 1 in each 5-bit field, so one product checks all three: 1 + 465 / 32 = 1 + 14 =
  // 15.
  EXPECT_EQ(output16[0], (1 + 31 * 15 / 32) * 0x0421);
  EXPECT_EQ(output16[1], 0x7FFF);
}

TEST(MovieClippedCopy, ClipsToThePictureAndTheSurface) {
  std::vector<uint32_t> picture(4 * 4);
  // The values start at 1, so that 0 on the surface means untouched. Pixel (x, y) holds 4y + x +
  // 1.
  for (int i = 0; i < 16; ++i) picture[i] = uint32_t(i + 1);
  struct Case {
    const char* name;
    int x, y, w, h, dx, dy;
    std::vector<std::pair<int, uint32_t>> written;  // (surface index, value)
    int count;
  };
  // Surface 3 x 3, pitch 5.
  const Case cases[] = {
      {"inside", 1, 1, 2, 2, 0, 0, {{0, 6}, {1, 7}, {5, 10}, {6, 11}}, 4},
      {"past the picture", 3, 3, 5, 5, 1, 1, {{6, 16}}, 1},
      {"left of the surface", 0, 0, 2, 1, -1, 0, {{0, 2}}, 1},
      {"past the surface", 0, 0, 4, 4, 2, 2, {{12, 1}}, 1},
      {"nothing left", 0, 0, 2, 2, 3, 0, {}, 0},
  };
  // Clipping on one side must move the other with it. In "left of the surface" the first source
  // column falls off at -1, so surface 0 gets picture value 2. In "past the picture" only pixel
  // (3, 3), value 16, is left, and it lands at 1 x 5 + 1 = 6.
  for (const Case& c : cases) {
    std::vector<uint32_t> surface(15, 0);
    YvmBlit blit;
    blit.source = picture.data();
    blit.sourceWidth = blit.sourceHeight = 4;
    blit.destinationPitch = 5;
    blit.destinationWidth = blit.destinationHeight = 3;
    blit.x = c.x, blit.y = c.y, blit.width = c.w, blit.height = c.h, blit.destinationX = c.dx, blit.destinationY = c.dy;
    CopyRectClipped32(blit, surface.data());
    for (const auto& [at, value] : c.written) EXPECT_EQ(surface[at], value) << c.name << " at " << at;
    // Counting the changed pixels finds writes the list does not name, among them any in the two
    // padding columns of each row.
    EXPECT_EQ(int(std::count_if(surface.begin(), surface.end(), [](uint32_t v) { return v != 0; })), c.count) << c.name;
  }
  std::vector<uint16_t> picture16(4, 0x1234), surface16(4, 0);
  // Filled by position, so the order of the members in YvmBlit matters here: a new member among
  // them would shift the values after it.
  YvmBlit blit16{picture16.data(), 2, 2, 2, 0, 0, 2, 2, 0, 0, 2, 2};
  CopyRectClipped16(blit16, surface16.data());
  EXPECT_EQ(surface16, picture16);
}

}  // namespace
