/*
 * Holds the row routines, which work on a whole run of pixels at a time, to simple per-pixel
 * models. Each build is a table of function pointers, and a test runs the same input through every
 * table the processor supports. Input is packed into byte rows that start at an odd address,
 * passed to a routine, and read back one pixel at a time for comparison with a converter or
 * formula. One test goes through the surface conversion instead, so that its choice between row
 * routines and the general path is covered too. Random input uses fixed seeds, so a failure
 * repeats.
 */
#include "display/PixelRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "display/Blit.h"
#include "display/PixelFormat.h"

namespace {

struct CBuild {
  std::string name;
  // Points to a table owned by the library, so it is not freed here.
  const CPixelRows* rows;
};

// Every build this processor runs; each must give the portable results.
std::vector<CBuild> Builds() {
  std::vector<CBuild> builds = {{"portable", &PortablePixelRows()}};
  // A null table means the build is not available, so on such a processor the tests cover the
  // portable routines alone.
  if (Avx2PixelRows()) builds.push_back({"avx2", Avx2PixelRows()});
  return builds;
}

// Rows start one byte past an aligned block, as a surface's rows may.
constexpr size_t kOffset = 1;

// Copies the low bytes of each value, which relies on a little-endian machine. The vector starts
// zeroed, so the byte before the row is 0, and the keyed copy test later checks that it still is.
std::vector<uint8_t> Pack(const std::vector<uint32_t>& values, int bytes) {
  std::vector<uint8_t> out(kOffset + values.size() * bytes);
  for (size_t i = 0; i < values.size(); ++i) std::memcpy(out.data() + kOffset + i * bytes, &values[i], bytes);
  return out;
}

// Starts from zero because a two-byte copy leaves the upper half of the value untouched. The copy
// through memcpy is needed since the pixel may lie at an odd address, where a direct 16- or 32-bit
// read is not allowed.
uint32_t At(const std::vector<uint8_t>& row, size_t index, int bytes) {
  uint32_t value = 0;
  std::memcpy(&value, row.data() + kOffset + index * bytes, bytes);
  return value;
}

// The value equals its index, which lets the tests look up the result for pixel v at position v.
std::vector<uint32_t> EverySixteenBitValue() {
  std::vector<uint32_t> values(65536);
  for (uint32_t v = 0; v < 65536; ++v) values[v] = v;
  return values;
}

// Channel bytes around every 5- and 6-bit step, in every combination, with
// three top bytes.
std::vector<uint32_t> WidePixelTable() {
  // 0x07 and 0x08 lie on either side of a 5-bit step, 0x03 and 0x04 of a 6-bit step. The 14 bytes
  // in three channels under three top bytes give 3 x 14 x 14 x 14 = 8232 pixels.
  const uint32_t bytes[] = {0x00, 0x01, 0x03, 0x04, 0x07, 0x08, 0x7F, 0x80, 0x83, 0xF7, 0xF8, 0xFB, 0xFC, 0xFF};
  std::vector<uint32_t> values;
  for (uint32_t top : {0x00u, 0x5Au, 0xFFu})
    for (uint32_t r : bytes)
      for (uint32_t g : bytes)
        for (uint32_t b : bytes) values.push_back(top << 24 | r << 16 | g << 8 | b);
  return values;
}

// The converter is built without alpha, and the destination's alpha mask is then set in full, as
// the row routine is asked to do through its last argument. White 0xFFFF thus becomes 0x00F8FCF8
// in x8r8g8b8, whose mask is 0, and 0xFFF8FCF8 in a8r8g8b8.
TEST(PixelRows, WideningGivesTheChannelRuleForEverySixteenBitValue) {
  const std::vector<uint32_t> values = EverySixteenBitValue();
  const std::vector<uint8_t> from = Pack(values, 2);
  for (const CBuild& build : Builds()) {
    for (const int narrow : {PIXEL_R5G6B5, PIXEL_R5G5B5}) {
      for (const int wide : {PIXEL_X8R8G8B8, PIXEL_A8R8G8B8}) {
        SCOPED_TRACE(build.name + " " + std::to_string(narrow) + " to " + std::to_string(wide));
        const CPixelFormat to(wide), source(narrow);
        const CPixelConverter convert(to, source, false);
        std::vector<uint8_t> out(kOffset + values.size() * 4);
        (narrow == PIXEL_R5G6B5 ? build.rows->widen565 : build.rows->widen555)(
            out.data() + kOffset, from.data() + kOffset, static_cast<int>(values.size()), to.alphaMask);
        int wrong = 0;
        // The counter goes up for each mismatch, but only the first four are printed, so a broken
        // routine does not flood the log with 65536 lines.
        for (uint32_t v : values)
          if (At(out, v, 4) != (convert(v) | to.alphaMask) && ++wrong < 5) ADD_FAILURE() << std::hex << v;
        EXPECT_EQ(wrong, 0);
      }
    }
  }
}

TEST(PixelRows, NarrowingGivesTheChannelRuleForATableOfWidePixels) {
  const std::vector<uint32_t> values = WidePixelTable();
  const std::vector<uint8_t> from = Pack(values, 4);
  for (const CBuild& build : Builds()) {
    // One routine serves both 5-5-5 formats. They differ in the alpha mask alone, 0 or 0x8000,
    // which is set on each output pixel whatever the source's top byte holds.
    for (const int narrow : {PIXEL_R5G6B5, PIXEL_R5G5B5, PIXEL_A1R5G5B5}) {
      SCOPED_TRACE(build.name + " to " + std::to_string(narrow));
      const CPixelFormat to(narrow), source(PIXEL_X8R8G8B8);
      const CPixelConverter convert(to, source, false);
      std::vector<uint8_t> out(kOffset + values.size() * 2);
      (narrow == PIXEL_R5G6B5 ? build.rows->narrow565 : build.rows->narrow555)(
          out.data() + kOffset, from.data() + kOffset, static_cast<int>(values.size()), to.alphaMask);
      for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(At(out, i, 2), convert(values[i]) | to.alphaMask) << std::hex << values[i];
    }
  }
}

// The frame conversions pick the row routines only where the channel rule
// without alpha applies; every pair gives what the rule gives pixel by pixel.
TEST(PixelRows, ConvertSurfaceGivesTheChannelRuleWithOrWithoutTheRowRoutines) {
  const int pairs[][2] = {
      {PIXEL_R5G6B5, PIXEL_X8R8G8B8},   {PIXEL_R5G5B5, PIXEL_A8R8G8B8},   {PIXEL_A1R5G5B5, PIXEL_X8R8G8B8},
      {PIXEL_A1R5G5B5, PIXEL_A8R8G8B8}, {PIXEL_X8R8G8B8, PIXEL_R5G6B5},   {PIXEL_A8R8G8B8, PIXEL_R5G5B5},
      {PIXEL_X8R8G8B8, PIXEL_A1R5G5B5}, {PIXEL_A8R8G8B8, PIXEL_A1R5G5B5}, {PIXEL_X8B8G8R8, PIXEL_R5G6B5},
      {PIXEL_R5G6B5, PIXEL_X8B8G8R8},
  };
  std::mt19937 rng(3);
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::to_string(pair[0]) + " to " + std::to_string(pair[1]));
    const CPixelFormat from(pair[0]), to(pair[1]);
    CMemorySurface source(256, 256, from), destination(256, 256, to);
    std::vector<uint32_t> values = from.bitsPerPixel == 16 ? EverySixteenBitValue() : WidePixelTable();
    const size_t chosen = values.size();
    // The image has 65536 pixels, just enough for every 16-bit value. The wide table fills the
    // first 8232 and random pixels the rest.
    values.resize(256 * 256);
    for (size_t i = chosen; i < values.size(); ++i) values[i] = rng();
    // Pixels are written as one unbroken run, which is right only while the surface's pitch equals
    // its width.
    for (size_t i = 0; i < values.size(); ++i)
      std::memcpy(static_cast<uint8_t*>(source.pixels) + i * source.BytesPerPixel(), &values[i],
                  source.BytesPerPixel());
    ConvertSurface(destination, source, nullptr, false, 0);
    const bool sourceAlpha = from.flags & PF_ALPHA;
    // Alpha is converted only when both formats have it.
    const CPixelConverter convert(to, from, sourceAlpha && (to.flags & PF_ALPHA));
    // A source without alpha counts as opaque, so a destination with alpha gets all its alpha bits
    // set. From a1r5g5b5 to x8r8g8b8 neither rule applies and the top byte stays zero.
    const uint32_t opaque = sourceAlpha ? 0 : to.alphaMask;
    for (size_t i = 0; i < values.size(); ++i) {
      uint32_t out = 0;
      std::memcpy(&out, static_cast<uint8_t*>(destination.pixels) + i * destination.BytesPerPixel(),
                  destination.BytesPerPixel());
      ASSERT_EQ(out, convert(values[i]) | opaque) << std::hex << values[i];
    }
  }
}

TEST(PixelRows, KeyedCopiesLeaveKeyPixelsAndNothingElse) {
  std::mt19937 rng(5);
  for (const CBuild& build : Builds()) {
    for (const int bytes : {2, 4}) {
      SCOPED_TRACE(build.name + " " + std::to_string(bytes));
      const uint32_t key = bytes == 2 ? 0xF81F : 0x00FF00FF;
      // Counts from 0 to 69 take a routine that works in blocks through empty rows, rows shorter
      // than a block and many leftover lengths.
      for (int count = 0; count < 70; ++count) {
        // About half the source pixels are the key; the others differ from
        // it in one bit, or (32-bit) only in the top bits a 16-bit
        // comparison would miss.
        std::vector<uint32_t> source(count), kept(count);
        for (int i = 0; i < count; ++i) {
          // Flipping a single bit catches a comparison that looks at part of the pixel. In 32 bits
          // this includes the unused top byte: a pixel that differs from the key only there must
          // be copied.
          const uint32_t near = bytes == 2 ? key ^ (1u << (rng() % 16)) : key ^ (1u << (rng() % 32));
          source[i] = rng() % 2 ? key : (rng() % 2 ? near : rng() & (bytes == 2 ? 0xFFFF : 0xFFFFFFFF));
          kept[i] = rng() & (bytes == 2 ? 0xFFFF : 0xFFFFFFFF);
        }
        std::vector<uint8_t> from = Pack(source, bytes), to = Pack(kept, bytes);
        // A marker byte right behind the last pixel, which a full-width store at the end of the
        // row would overwrite.
        to.push_back(0xEE);
        (bytes == 2 ? build.rows->keyed16 : build.rows->keyed32)(to.data() + kOffset, from.data() + kOffset, count,
                                                                  key);
        // Compares with the key again instead of remembering the choice above, because a random
        // pixel may happen to be the key.
        for (int i = 0; i < count; ++i) ASSERT_EQ(At(to, i, bytes), source[i] == key ? kept[i] : source[i]) << i;
        EXPECT_EQ(to.back(), 0xEE) << "past the row";
        EXPECT_EQ(to.front(), 0) << "before the row";
      }
    }
  }
}

// The colour filter's 16-bit blend as three table look-ups per pixel: rows
// are a 5-bit component, columns a byte of the pixel.
uint32_t TableBlend(uint32_t p, int r, int g, int b, bool sixBitGreen) {
  const uint32_t greenMax = sixBitGreen ? 63 : 31;
  const uint32_t blue = std::min<uint32_t>(31, (p & 0xFF & 31) + b);
  const uint32_t green = std::min<uint32_t>(greenMax, ((p >> 5 & 0xFF) & greenMax) + (g << (sixBitGreen ? 1 : 0)));
  const uint32_t red = std::min<uint32_t>(31, ((p >> 8) >> (sixBitGreen ? 3 : 2) & 31) + r);
  return (blue + (green << 5) + (red << (sixBitGreen ? 11 : 10))) & 0xFFFF;
}

TEST(PixelRows, SixteenBitAddsGiveTheTableBlendForEveryPixel) {
  const std::vector<uint32_t> values = EverySixteenBitValue();
  // Nothing, the smallest step, both sides of the middle and the maximum. Adding zero is not a
  // no-op in 5-5-5, since the top bit must still be cleared.
  const int components[] = {0, 1, 15, 16, 31};
  for (const CBuild& build : Builds()) {
    for (const bool sixBitGreen : {true, false}) {
      SCOPED_TRACE(build.name + (sixBitGreen ? " 5-6-5" : " 5-5-5"));
      for (int r : components)
        for (int g : components)
          for (int b : components) {
            std::vector<uint8_t> pixels = Pack(values, 2);
            (sixBitGreen ? build.rows->add565 : build.rows->add555)(pixels.data() + kOffset,
                                                                    static_cast<int>(values.size()), r, g, b);
            for (uint32_t v : values)
              ASSERT_EQ(At(pixels, v, 2), TableBlend(v, r, g, b, sixBitGreen))
                  << std::hex << v << " + " << r << "," << g << "," << b;
          }
    }
  }
}

TEST(PixelRows, ThirtyTwoBitAddsSaturateEveryByte) {
  std::vector<uint32_t> values;
  // Multiplying repeats v in all four bytes, and the exclusive-or puts the two middle ones out of
  // step, so each byte position still sees all 256 values but neighbours differ.
  for (uint32_t v = 0; v < 256; ++v) values.push_back(v * 0x01010101u ^ 0x00A55A00u);
  // The top byte of each amount is zero, so the pixel's own top byte must come through unchanged.
  const uint32_t adds[] = {0, 0x00081018, 0x00F8F8F8, 0x00000008, 0x00F80000};
  for (const CBuild& build : Builds()) {
    for (uint32_t add : adds) {
      SCOPED_TRACE(build.name + " " + std::to_string(add));
      std::vector<uint8_t> pixels = Pack(values, 4);
      build.rows->add32(pixels.data() + kOffset, static_cast<int>(values.size()), add);
      for (size_t i = 0; i < values.size(); ++i) {
        uint32_t expected = 0;
        // Each byte is clamped by itself, with no carry into the next. For v = 255 the pixel is
        // 0xFF5AA5FF, and adding 0x00000008 leaves it as it is, where a plain 32-bit addition
        // would turn the 0xA5 into 0xA6.
        for (int k = 0; k < 32; k += 8)
          expected |= std::min<uint32_t>(255, (values[i] >> k & 0xFF) + (add >> k & 0xFF)) << k;
        ASSERT_EQ(At(pixels, i, 4), expected) << std::hex << values[i];
      }
    }
  }
}

}  // namespace

namespace {

// Each field (bytes for 32-bit pixels) d of `to` becomes (d x (256 - alpha)
// + s x alpha) / 256, for every build, at the ends and in between.
TEST(PixelRows, ConstantAlphaBlendsGiveTheFieldRuleInEveryBuild) {
  std::mt19937 rng(11);
  for (const CBuild& build : Builds()) {
    for (const int layout : {PIXEL_R5G6B5, PIXEL_R5G5B5, PIXEL_X8R8G8B8}) {
      const CPixelFormat format(layout);
      const int bytes = format.BytesPerPixel();
      const auto blend = layout == PIXEL_R5G6B5   ? build.rows->blend565
                         : layout == PIXEL_R5G5B5 ? build.rows->blend555
                                                  : build.rows->blend32;
      // For 32-bit pixels the top byte is blended like the others although x8r8g8b8 has no mask
      // for it. For 5-5-5 no mask covers bit 15, so the result must have it clear, even at alpha
      // 0.
      const std::vector<uint32_t> masks = bytes == 4 ? std::vector<uint32_t>{0xFF, 0xFF00, 0xFF0000, 0xFF000000u}
                                                     : std::vector<uint32_t>{format.redMask, format.greenMask,
                                                                             format.blueMask};
      // The range ends at 256, not 255: 0 keeps the destination's fields and 256 gives exactly the
      // source's, while 255 still mixes in a little of the destination.
      for (const int alpha : {0, 1, 77, 128, 255, 256}) {
        SCOPED_TRACE(build.name + " " + std::to_string(layout) + " alpha " + std::to_string(alpha));
        // 67 is prime, so a routine working on several pixels at a time has some left over at the
        // end.
        std::vector<uint32_t> source(67), kept(67);
        for (size_t i = 0; i < source.size(); ++i) {
          source[i] = rng() & (bytes == 2 ? 0xFFFF : 0xFFFFFFFF);
          kept[i] = rng() & (bytes == 2 ? 0xFFFF : 0xFFFFFFFF);
        }
        const std::vector<uint8_t> from = Pack(source, bytes);
        std::vector<uint8_t> to = Pack(kept, bytes);
        blend(to.data() + kOffset, from.data() + kOffset, static_cast<int>(source.size()), alpha);
        for (size_t i = 0; i < source.size(); ++i) {
          uint32_t expected = 0;
          for (uint32_t mask : masks) {
            const int shift = MaskShift(mask);
            const uint32_t d = (kept[i] & mask) >> shift, s = (source[i] & mask) >> shift;
            // The division by 256 rounds down. With d = 31, s = 0 and alpha 77 it is 31 x 179 =
            // 5549, and 5549 >> 8 = 21.
            expected |= ((d * (256 - alpha) + s * alpha) >> 8) << shift;
          }
          ASSERT_EQ(At(to, i, bytes), expected) << std::hex << kept[i] << " " << source[i];
        }
      }
    }
  }
}

}  // namespace
