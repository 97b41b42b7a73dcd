/*
 * Tests the tile mask kept for one cube face and the backup that saves and restores the pixels
 * such masks name. A mask holds one 64-bit word per pixel row, the leftmost tile in the top bit.
 * Init comes first because it fixes the tile width; MarkRect and the polygon fills then set bits
 * and widen the dirty bounds, and Clear empties both. The backup takes an array of six masks, one
 * per face, and the test hands Restore the same masks it gave Save.
 */
#include "panorama/TileMask.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <vector>

#include "display/PixelFormat.h"
#include "display/Surface.h"

namespace {

TEST(TileMask, TileWidthIsThePowerOfTwoAtOrAboveASixtyFourthOfTheWidth) {
  // The expected widths fit a quotient cut to a whole number before it is rounded up: 1000 / 64
  // gives 15 and so 16, 100 / 64 gives 1, and 10 / 64 gives 0, where the tile is still one pixel
  // wide.
  const struct {
    uint32_t width, tile;
  } cases[] = {{1024, 16}, {1000, 16}, {640, 16}, {512, 8}, {100, 1}, {10, 1}};
  for (const auto& c : cases) {
    CTileMask mask;
    mask.Init(c.width, c.width);
    EXPECT_EQ(mask.GetTileWidth(), c.tile) << c.width;
    EXPECT_EQ(mask.GetMaxX(), c.width - 1);
    EXPECT_FALSE(mask.IsDirty());
  }
}

TEST(TileMask, MarkRectSetsWholeTilesAndClearZeroesOnlyTheDirtyRows) {
  CTileMask mask;
  mask.Init(1024, 1024);
  // Rectangle edges are inclusive, so x 0..15 is exactly one 16-pixel tile and y 5..5 is one row.
  mask.MarkRect(CRect(0, 5, 15, 5));
  EXPECT_EQ(mask.Rows()[5], 0x8000000000000000ull);
  mask.MarkRect(CRect(0, 0, 1023, 0));
  EXPECT_EQ(mask.Rows()[0], ~0ull);
  mask.MarkRect(CRect(16, 7, 47, 8));
  EXPECT_EQ(mask.Rows()[7], 0x6000000000000000ull) << "columns 1 and 2";
  EXPECT_EQ(mask.Rows()[8], 0x6000000000000000ull);
  EXPECT_EQ(mask.GetFirstRow(), 0);
  EXPECT_EQ(mask.GetLastRow(), 8);
  EXPECT_EQ(mask.GetLeftX(), 0);
  EXPECT_EQ(mask.GetRightX(), 1023);
  mask.Clear();
  for (uint64_t row : mask.Rows()) EXPECT_EQ(row, 0u);
  EXPECT_FALSE(mask.IsDirty());
  // An empty mask has its first row at the largest integer, so the minimum taken with any marked
  // row is that row.
  EXPECT_EQ(mask.GetFirstRow(), INT32_MAX);
  mask.MarkRect(CRect(-40, 1020, 2000, 1100));
  EXPECT_EQ(mask.Rows()[1023], ~0ull) << "a rectangle past the face is cut at its edges";
}

TEST(TileMask, PolygonsMarkTheTilesTheirRowsCross) {
  CTileMask mask;
  mask.Init(1024, 64);
  // A triangle narrowing downwards: row 0 spans x 0..255, row 32 x 64..191.
  const int32_t triangle[3][2] = {{0, 0}, {256, 0}, {128, 64}};
  mask.FillPolygon(triangle, 3);
  // The shift drops the lower 47 bits and leaves the top 17. Column 16 is among them because the
  // corner at x 256 counts as touched: 256 / 16 = 16.
  EXPECT_EQ(mask.Rows()[0] >> 47, 0x1FFFFull) << "columns 0..16";
  EXPECT_EQ(mask.Rows()[32], 0x0FF8000000000000ull) << "columns 4..12 at x 64..192";
  EXPECT_EQ(mask.GetFirstRow(), 0);
  EXPECT_EQ(mask.GetLastRow(), 63);

  // A "W" seen from its bottom middle is not y-monotone: filled as a fan of
  // triangles from its first point, its notch stays clear; the plain scan
  // fills each row from its leftmost to its rightmost crossing.
  const int32_t shape[6][2] = {{512, 63}, {1023, 63}, {1023, 0}, {512, 40}, {0, 0}, {0, 63}};
  const uint64_t notch = 1ull << 31;  // column 32, x 512..527
  CTileMask w;
  w.Init(1024, 64);
  w.FillPolygon(shape, 6);
  // The notch's tip is at y 40, so at x 512 row 5 lies above it in the open part and row 60 below
  // it in the filled part.
  EXPECT_EQ(w.Rows()[5] & notch, 0u);
  EXPECT_NE(w.Rows()[60] & notch, 0u);
  CTileMask convex;
  convex.Init(1024, 64);
  convex.FillConvexPolygon(shape, 6);
  EXPECT_EQ(convex.Rows()[5], ~0ull);

  CTileMask outside;
  outside.Init(1024, 64);
  const int32_t above[3][2] = {{0, -10}, {100, -10}, {50, 0}};
  outside.FillPolygon(above, 3);
  EXPECT_FALSE(outside.IsDirty());
}

TEST(FaceBackup, SavesTheDirtyRunsRightmostFirstAndRestoresThem) {
  const CPixelFormat format(PIXEL_R5G6B5);
  std::vector<std::unique_ptr<CMemorySurface>> faces;
  CTileMask masks[6];
  CFaceBackup backup;
  for (int i = 0; i < 6; ++i) {
    faces.push_back(std::make_unique<CMemorySurface>(1024, 4, format));
    masks[i].Init(1024, 4);
    backup.SetFace(i, faces.back().get());
  }
  auto* pixels = static_cast<uint16_t*>(faces[2]->pixels);
  // The values run from 0 to 4095, so each pixel is unique and none equals the 0xFFFF written over
  // them later.
  std::iota(pixels, pixels + 1024 * 4, uint16_t(0));

  backup.Save(masks);
  EXPECT_EQ(backup.GetBufferSize(), 4096u) << "nothing dirty: an empty 4 KB buffer";

  masks[2].MarkRect(CRect(0, 1, 15, 1));
  masks[2].MarkRect(CRect(1008, 1, 1023, 1));
  masks[2].MarkRect(CRect(0, 3, 1023, 3));
  // Only the first and last tiles of row 1 are set, which makes two separate runs.
  ASSERT_EQ(masks[2].Rows()[1], 0x8000000000000001ull);
  backup.Save(masks);
  EXPECT_EQ(backup.GetBufferSize(), 4096u) << "(2 x 16 + 1024) pixels x 2 bytes fit";

  const std::vector<uint16_t> before(pixels, pixels + 1024 * 4);
  std::fill(pixels, pixels + 1024 * 4, uint16_t(0xFFFF));
  backup.Restore(masks);
  for (int x : {0, 15, 1008, 1023}) EXPECT_EQ(pixels[1024 + x], before[size_t(1024 + x)]) << x;
  EXPECT_EQ(pixels[1024 + 16], 0xFFFF) << "unmarked tiles stay as they are";
  EXPECT_EQ(pixels[0], 0xFFFF);
  for (int x = 0; x < 1024; ++x) ASSERT_EQ(pixels[3 * 1024 + x], before[size_t(3 * 1024 + x)]);

  // Two whole rows at 32 bits: the second 4 KB row overflows the buffer by
  // 4 KB, which grows by that excess and one more step.
  CMemorySurface wide(1024, 2, CPixelFormat(PIXEL_X8R8G8B8));
  CTileMask wideMasks[6];
  for (auto& m : wideMasks) m.Init(1024, 2);
  wideMasks[0].MarkRect(CRect(0, 0, 1023, 1));
  CFaceBackup wideBackup;
  wideBackup.SetFace(0, &wide);
  wideBackup.Save(wideMasks);
  // 4096 bytes to begin with, 4096 of excess and a 4096 step make 12288.
  EXPECT_EQ(wideBackup.GetBufferSize(), 12288u);
}

}  // namespace
