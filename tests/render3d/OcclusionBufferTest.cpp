/*
 * Checks the occlusion buffer from its 16-bit depths up to the visibility answer. Depths are
 * written straight into the depth surface or reduced from a larger source, BuildPyramid condenses
 * them into coarser cells, and TestRect compares a rectangle with those cells, returning 0 for
 * hidden and 1 for possibly visible. A larger depth is nearer and 0 is an empty sample. The
 * pyramid does not follow later writes to the depths by itself, so it is built after them and
 * before cells or rectangles are read. Vector routines are held to the same results as the
 * portable ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/Processor.h"
#include "render3d/OcclusionBuffer.h"

namespace {

// The portable routines and the vector ones.
constexpr uint32_t kFeatureWords[] = {0, kCpuMmx, kCpuMmxExt | kCpuSse};

void SetDepth(COcclusionBuffer& buffer, uint32_t x, uint32_t y, uint16_t depth) {
  CSurface& surface = buffer.DepthSurface();
  reinterpret_cast<uint16_t*>(surface.Row(static_cast<int>(y)))[x] = depth;
}

void FillDepths(COcclusionBuffer& buffer, uint16_t depth) {
  for (uint32_t y = 0; y < buffer.Size(); ++y) {
    for (uint32_t x = 0; x < buffer.Size(); ++x) SetDepth(buffer, x, y, depth);
  }
}

TEST(OcclusionBuffer, LevelsRunDownToOneCell) {
  COcclusionBuffer buffer(128);
  EXPECT_EQ(buffer.LevelCount(), 8);  // the depths, then 64, 32, 16, 8, 4, 2 and 1 cells a side
}

// The low half of a cell is its largest depth, the high half the complement of its smallest. The
// first four samples give 400 = 0x0190 and ~100 = 0xFF9B, hence 0xFF9B0190. With the complement,
// one maximum per half serves both when cells are merged.
TEST(OcclusionBuffer, PyramidCellsHoldNearestAndComplementOfFarthest) {
  for (uint32_t features : kFeatureWords) {
    COcclusionBuffer buffer(16);
    buffer.SetCpuFeatures(features);
    FillDepths(buffer, 700);
    SetDepth(buffer, 0, 0, 100);
    SetDepth(buffer, 1, 0, 200);
    SetDepth(buffer, 0, 1, 300);
    SetDepth(buffer, 1, 1, 400);
    SetDepth(buffer, 9, 14, 900);
    buffer.BuildPyramid();
    EXPECT_EQ(buffer.Cell(1, 0, 0), 0xFF9B0190u) << features;
    EXPECT_EQ(buffer.Cell(1, 3, 3), (static_cast<uint32_t>(static_cast<uint16_t>(~700)) << 16) | 700) << features;
    // The last cell: the nearest and the farthest of the whole buffer.
    EXPECT_EQ(buffer.Cell(4, 0, 0), (static_cast<uint32_t>(static_cast<uint16_t>(~100)) << 16) | 900) << features;
  }
}

TEST(OcclusionBuffer, ClearsEveryDepth) {
  for (uint32_t features : kFeatureWords) {
    COcclusionBuffer buffer(128);
    buffer.SetCpuFeatures(features);
    FillDepths(buffer, 1234);
    buffer.Clear();
    for (uint32_t y = 0; y < 128; ++y) {
      for (uint32_t x = 0; x < 128; ++x) ASSERT_EQ(buffer.Depth(x, y), 0) << features;
    }
  }
}

TEST(OcclusionBuffer, StreamingClearsStopAtTheByteCount) {
  for (auto clear : {ClearBufferSse, ClearBufferMmx}) {
    // The 64 bytes past the count stand guard against a store that runs over. The alignment is the
    // one SSE's 16-byte streaming stores require.
    alignas(16) uint8_t block[32768 + 64];
    std::memset(block, 0xAB, sizeof(block));
    clear(32768, block);
    for (size_t i = 0; i < 32768; ++i) ASSERT_EQ(block[i], 0) << i;
    for (size_t i = 32768; i < sizeof(block); ++i) ASSERT_EQ(block[i], 0xAB) << i;
  }
}

struct Source {
  explicit Source(uint32_t side, int format) : surface(side, side, CPixelFormat(format)) {}
  CMemorySurface surface;
  uint32_t* Row(uint32_t y) { return reinterpret_cast<uint32_t*>(surface.Row(static_cast<int>(y))); }
};

TEST(OcclusionBuffer, DownsamplesZ32ToTheFarthestTopHalf) {
  for (uint32_t features : kFeatureWords) {
    COcclusionBuffer buffer(128);
    Source source(256, PIXEL_Z32);
    // Top halves run from 1 to 900, and the low halves are all ones, so rounding instead of
    // cutting them off would show as a depth one too large. The first 2 x 2 block holds 1, 8, 14
    // and 21 and must give 1.
    for (uint32_t y = 0; y < 256; ++y) {
      for (uint32_t x = 0; x < 256; ++x) source.Row(y)[x] = ((x * 7 + y * 13) % 900 + 1) << 16 | 0xFFFF;
    }
    DownsampleDepth(buffer.DepthSurface(), source.surface, features);
    for (uint32_t y = 0; y < 128; ++y) {
      for (uint32_t x = 0; x < 128; ++x) {
        uint32_t smallest = 0xFFFFFFFF;
        for (uint32_t k = 0; k < 4; ++k) smallest = std::min(smallest, source.Row(2 * y + k / 2)[2 * x + k % 2]);
        ASSERT_EQ(buffer.Depth(x, y), smallest >> 16) << x << "," << y;
      }
    }
  }
}

// The vector reduction takes 4 x 4 blocks of top halves as signed values:
// 0xFFFF saturates to 0x7FFF and loses to any smaller depth.
TEST(OcclusionBuffer, VectorDownsampleSaturatesTopHalves) {
  COcclusionBuffer buffer(128);
  Source source(512, PIXEL_Z32);
  for (uint32_t y = 0; y < 512; ++y) {
    for (uint32_t x = 0; x < 512; ++x) source.Row(y)[x] = 0xFFFF0000;
  }
  // With 4 x 4 samples to a depth, column 9 and row 6 fall into depth (2, 1), as 9 / 4 = 2 and 6 /
  // 4 = 1. Its neighbour (3, 1) keeps only the saturated samples.
  source.Row(6)[9] = 0x00012345;
  DownsampleDepth(buffer.DepthSurface(), source.surface, kCpuMmxExt);
  EXPECT_EQ(buffer.Depth(2, 1), 0x0001);
  EXPECT_EQ(buffer.Depth(3, 1), 0x7FFF);
}

TEST(OcclusionBuffer, DownsamplesFloatDepths) {
  struct Case {
    float depth;
    // A float depth is scaled by 32768, so 0.5 gives 16384, and is held to the 16-bit range. NaN
    // and negative depths become 0, the empty sample, which hides nothing.
    uint16_t expected;
  } const cases[] = {{0.5f, 16384}, {1.0f, 32768}, {0.0f, 0}, {NAN, 0}, {INFINITY, 65535}, {-1.0f, 0}};
  for (const Case& c : cases) {
    COcclusionBuffer buffer(16);
    CMemorySurface source(32, 32, CPixelFormat(PIXEL_D32));
    for (uint32_t y = 0; y < 32; ++y) {
      for (uint32_t x = 0; x < 32; ++x) reinterpret_cast<float*>(source.Row(static_cast<int>(y)))[x] = c.depth;
    }
    DownsampleDepth(buffer.DepthSurface(), source, kCpuMmxExt);
    EXPECT_EQ(buffer.Depth(5, 5), c.expected) << c.depth;
  }
}

TEST(OcclusionBuffer, OtherFormatsChangeNothing) {
  COcclusionBuffer buffer(16);
  FillDepths(buffer, 55);
  CMemorySurface source(64, 64, CPixelFormat(PIXEL_R5G6B5));
  // Zeros, so that a reduction done by mistake would turn the 55 into 0.
  std::memset(source.pixels, 0, 64 * 64 * 2);
  DownsampleDepth(buffer.DepthSurface(), source, 0);
  EXPECT_EQ(buffer.Depth(3, 3), 55);
}

// Integer SSE, else MMX, else the portable code for the reductions; SSE,
// else integer SSE, else a plain fill for the clear.
TEST(OcclusionBuffer, EachProcessorGetsItsRoutines) {
  using Clear = decltype(OcclusionRoutines::clear);
  using Downsample = decltype(OcclusionRoutines::downsample);
  using Pyramid = decltype(OcclusionRoutines::pyramid);
  // A null entry stands for the portable path.
  struct Case {
    uint32_t features;
    Clear clear;
    Downsample downsample;
    Pyramid pyramid;
  } const cases[] = {
      {0, nullptr, nullptr, nullptr},
      {kCpuMmx, nullptr, DownsampleDepthMmx, BuildDepthPyramidMmx},
      {kCpuMmx | kCpuMmxExt, ClearBufferMmx, DownsampleDepthSse, BuildDepthPyramidSse},
      {kCpuMmx | kCpuMmxExt | kCpuSse, ClearBufferSse, DownsampleDepthSse, BuildDepthPyramidSse},
  };
  for (const Case& c : cases) {
    const OcclusionRoutines routines = ChooseOcclusionRoutines(c.features);
    EXPECT_EQ(routines.clear, c.clear) << c.features;
    EXPECT_EQ(routines.downsample, c.downsample) << c.features;
    EXPECT_EQ(routines.pyramid, c.pyramid) << c.features;
  }
}

// The MMX forms select by masks where the integer-SSE ones take minima and
// maxima: the same values, signed comparisons included.
TEST(OcclusionBuffer, MmxAndIntegerSseFormsAgree) {
  constexpr uint32_t kSide = 32;
  std::vector<uint32_t> source(4 * kSide * 4 * kSide);
  uint32_t seed = 12345;
  // Each sample is also the next seed. Unsigned arithmetic wraps, so the sequence is the same on
  // every run.
  for (uint32_t& sample : source) sample = seed = seed * 1664525u + 1013904223u;
  alignas(16) uint16_t depths[2][kSide * kSide];
  // 512 bytes are one source row of 128 samples, and 64 bytes one row of 32 depths.
  DownsampleDepthSse(source.data(), depths[0], 16 * kSide, 2 * kSide, 16 * kSide, 2 * kSide);
  DownsampleDepthMmx(source.data(), depths[1], 16 * kSide, 2 * kSide, 16 * kSide, 2 * kSide);
  ASSERT_EQ(std::memcmp(depths[0], depths[1], sizeof(depths[0])), 0);
  // Depths on both sides of 0x8000, where signed and unsigned orders part.
  for (uint32_t i = 0; i < kSide * kSide; ++i) depths[0][i] = static_cast<uint16_t>(source[i] >> 16);
  constexpr int kLevels = 5;
  alignas(16) uint32_t pyramids[2][kSide * kSide];
  BuildDepthPyramidSse(depths[0], pyramids[0], kLevels, kSide);
  BuildDepthPyramidMmx(depths[0], pyramids[1], kLevels, kSide);
  // 341 cells are 256 + 64 + 16 + 4 + 1, the five levels from 16 cells a side down to one. The
  // rest of the arrays is never set and must stay out of the comparison.
  ASSERT_EQ(std::memcmp(pyramids[0], pyramids[1], sizeof(uint32_t) * 341), 0);
  // Reducing again from the 16 x 16 level must reproduce the coarser levels already there.
  ReduceDepthPyramidMmx(pyramids[1], kLevels, kSide / 2);
  EXPECT_EQ(std::memcmp(pyramids[0], pyramids[1], sizeof(uint32_t) * 341), 0);
}

// Rectangles against a 16 x 16 buffer seen on a 16 x 16 screen: one pixel per sample.
class OcclusionRectTest : public ::testing::Test {
 protected:
  OcclusionRectTest() : buffer(16) {
    buffer.SetCpuFeatures(0);
    buffer.SetScreenSize(16, 16);
  }
  int Test(float x0, float y0, float x1, float y1, uint16_t depth) {
    buffer.BuildPyramid();
    // The half puts the value midway between two 16-bit depths, so that no answer hangs on a
    // rounding error: 999 is passed as 999.5 / 32768, clearly below 1000.
    return buffer.TestRect(x0, y0, x1, y1, (depth + 0.5f) / 32768.0f);
  }
  COcclusionBuffer buffer;
};

TEST_F(OcclusionRectTest, OneSampleHidesOnlyWhatLiesBehindIt) {
  FillDepths(buffer, 1000);
  EXPECT_EQ(Test(3.2f, 3.2f, 3.8f, 3.8f, 999), 0);
  EXPECT_EQ(Test(3.2f, 3.2f, 3.8f, 3.8f, 1000), 1);  // level with the nearest: possibly visible
  buffer.Clear();
  EXPECT_EQ(Test(3.2f, 3.2f, 3.8f, 3.8f, 0), 1);  // an empty sample hides nothing
}

TEST_F(OcclusionRectTest, UndecidedCoarseCellIsSettledByFinerCells) {
  FillDepths(buffer, 1000);
  SetDepth(buffer, 7, 3, 100);  // far, beside the rectangle in a coarse cell
  // The rectangle covers samples 3 to 4 by 0 to 1. The 4 x 4 cell over samples 4 to 7 ranges from
  // 100 to 1000, so 500 is undecided there, but the 2 x 2 cells under the rectangle hold 1000
  // throughout and hide it.
  EXPECT_EQ(Test(3.0f, 0.0f, 4.5f, 1.5f, 500), 0);
}

TEST_F(OcclusionRectTest, UndecidedFinestCellCountsAsVisible) {
  FillDepths(buffer, 1000);
  SetDepth(buffer, 4, 1, 100);  // in the level-1 cell of (4, 0) but not in the rectangle
  // Both samples under the rectangle hold 1000, yet the answer is visible. A rectangle wider than
  // one sample is settled no finer than level 1, where the cell ranges from 100 to 1000 around
  // 500, and doubt counts as visible.
  EXPECT_EQ(Test(3.0f, 0.0f, 4.5f, 0.5f, 500), 1);
}

TEST_F(OcclusionRectTest, DepthsCompareUnsigned) {
  FillDepths(buffer, 40000);
  // Both depths have their top bit set, and the rectangle's is passed as slightly more than 1.0.
  EXPECT_EQ(Test(2.0f, 2.0f, 9.0f, 9.0f, 32768), 0);
}

TEST_F(OcclusionRectTest, RectanglesOffTheGridAreClamped) {
  FillDepths(buffer, 1000);
  SetDepth(buffer, 0, 0, 2000);
  // Clamping leaves the single sample (0, 0), which is compared by its own depth: 1500 is behind
  // 2000. The level-1 cell around it also holds 1000 and could not have decided this.
  EXPECT_EQ(Test(-10.0f, -10.0f, 0.5f, 0.5f, 1500), 0);
  EXPECT_EQ(Test(15.5f, 15.5f, 40.0f, 40.0f, 999), 0);
  // NaN corners land on sample (0, 0) too, since no other sample is near enough to hide 1500.
  EXPECT_EQ(Test(NAN, NAN, NAN, NAN, 1500), 0);
}

}  // namespace
