/*
 * Checks the software drawing routines pixel by pixel on small surfaces in memory. Each test draws
 * with a colour passed by pointer, then compares the set of pixels that differ from 0, or single
 * values, with a table. Guards around the pixels show writes outside the surface. Lines, rectangle
 * outlines, checkerboards and text are drawn on a surface the test has locked, while FillRect and
 * ClearSurface can take the lock themselves. The bitmap font is shared by the whole program, so
 * its tests put it back.
 */
#include "display/Draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SurfaceTestKit.h"
#include "tests/TestFolder.h"

namespace {

using CPixelSet = std::set<std::pair<int, int>>;

// The pixels of a surface that differ from 0.
CPixelSet SetPixels(const CSpySurface& surface) {
  CPixelSet set;
  for (uint32_t y = 0; y < surface.height; ++y)
    for (uint32_t x = 0; x < surface.width; ++x)
      if (surface.Get(x, y) != 0) set.insert({x, y});
  return set;
}

// All bits set, so the pixel differs from 0 in each drawable format used with it and SetPixels
// finds it.
const unsigned kWhite = 0xFFFFFFFF;

TEST(ClipLine, MovesEndsOntoTheBorder) {
  const CRect clip(0, 0, 9, 9);
  const struct {
    // The borders are inclusive: x and y of 0 to 9 are inside. The grazing line follows y = x + 9,
    // which meets the clip only at (0, 9), so both ends move to that one point. In the last two
    // rows the ends lie 4000000000 apart, beyond the 2147483647 an int can hold.
    int x0, y0, x1, y1;
    bool visible;
    int ex0, ey0, ex1, ey1;
  } cases[] = {
      {2, 3, 7, 8, true, 2, 3, 7, 8},          // inside: untouched
      {-10, 5, 20, 5, true, 0, 5, 9, 5},       // horizontal through
      {-10, 5, -2, 8, false, -10, 5, -2, 8},   // both left
      {3, -4, 3, 20, true, 3, 0, 3, 9},        // vertical through
      {-5, -5, 5, 5, true, 0, 0, 5, 5},        // the top edge wins over the left edge
      {-1, 8, 2, 11, true, 0, 9, 0, 9},        // grazes the corner
      {12, -3, 15, 4, false, 12, -3, 15, 4},   // both right
      // Ends far apart: their differences overflow an int.
      {-2000000000, -2000000000, 2000000000, 2000000000, true, 0, 0, 9, 9},
      {2000000000, -1999999991, -2000000000, 2000000009, true, 9, 0, 0, 9},
  };
  for (const auto& c : cases) {
    // ClipLine moves the ends in place, so it gets copies of the table's values.
    int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
    EXPECT_EQ(ClipLine(clip, x0, y0, x1, y1), c.visible) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    // The ends matter only for a visible line.
    if (!c.visible) continue;
    EXPECT_EQ(x0, c.ex0);
    EXPECT_EQ(y0, c.ey0);
    EXPECT_EQ(x1, c.ex1);
    EXPECT_EQ(y1, c.ey1);
  }
}

TEST(DrawLine, BresenhamIncludesBothEnds) {
  const struct {
    // From (0, 0) to (4, 2) the true y at x = 1 is 0.5 and at x = 3 it is 1.5; both ties go to the
    // larger y, giving (1, 1) and (3, 2). The same line drawn backwards must set the same pixels.
    // The last row runs off both sides and keeps the five columns of the surface.
    CPoint from, to;
    CPixelSet pixels;
  } cases[] = {
      {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {{4, 2}, {0, 0}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {{0, 0}, {2, 4}, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
      {{3, 1}, {3, 1}, {{3, 1}}},
      {{-10, 1}, {20, 1}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
  };
  for (const auto& c : cases) {
    CSpySurface surface(5, 5, CPixelFormat(PIXEL_R5G6B5), 7);
    LockForTest(surface);
    DrawLine(surface, c.from, c.to, &kWhite);
    EXPECT_EQ(SetPixels(surface), c.pixels) << c.from.x << "," << c.from.y;
    EXPECT_TRUE(surface.GuardsIntact());
  }
}

TEST(DrawLine, ClipLargerThanTheSurfaceStillStaysOnIt) {
  CSpySurface surface(4, 3, CPixelFormat(PIXEL_X8R8G8B8), -5);
  LockForTest(surface);
  // The clip allows far more than the 4 by 3 pixels, so the surface's own size has to limit the
  // drawing. All four edges of the rectangle miss the surface, and x = 4 is one past the last
  // column, which leaves only the diagonal.
  const CRect hugeClip(-100, -100, 100, 100);
  DrawLine(surface, {-50, -50}, {60, 60}, hugeClip, &kWhite);
  DrawRect(surface, CRect(-3, -3, 10, 10), hugeClip, &kWhite);
  PutPixel(surface, {4, 1}, hugeClip, &kWhite);
  EXPECT_EQ(SetPixels(surface), (CPixelSet{{0, 0}, {1, 1}, {2, 2}}));
  EXPECT_TRUE(surface.GuardsIntact());
}

TEST(DrawRect, DrawsTheFourEdgesInclusive) {
  CSpySurface surface(5, 4, CPixelFormat(PIXEL_R8G8B8), 6);
  LockForTest(surface);
  DrawRect(surface, CRect(0, 0, 3, 2), &kWhite);
  EXPECT_EQ(SetPixels(surface), (CPixelSet{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2},
                                           {3, 2}}));
}

TEST(FillRect, FillsEveryDrawableDepthInsideTheSurfaceOnly) {
  const struct {
    // The colour is ARGB for the RGB formats and the raw pixel value for the palette ones. For
    // R5G6B5, 0x8040C0 gives red 0x80 >> 3 = 0x10, green 0x40 >> 2 = 0x10 and blue 0xC0 >> 3 =
    // 0x18, packed as 0x8000 + 0x0200 + 0x0018 = 0x8218. R8G8B8 drops the alpha byte, A8R8G8B8
    // keeps it.
    int format;
    unsigned colour;
    uint32_t pixel;
  } cases[] = {
      {134, 0xFFFF0000, 0xE0},
      {PIXEL_R5G6B5, 0xFF8040C0, 0x8218},
      {PIXEL_R8G8B8, 0xFF123456, 0x123456},
      {PIXEL_A8R8G8B8, 0x80123456, 0x80123456},
      {PIXEL_PALETTE8, 42, 42},
      {133 /* palette16 */, 0x1234, 0x1234},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    CSpySurface surface(4, 3, CPixelFormat(c.format), 5);
    FillRect(surface, CRect(-2, 1, 9, 9), &c.colour);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(surface.Get(x, y), y >= 1 ? c.pixel : 0u);
    EXPECT_TRUE(surface.GuardsIntact());
    // FillRect locks once, for writing, and has unlocked again when it returns.
    EXPECT_EQ(surface.locks, 1);
    EXPECT_EQ(surface.flagsAtLock, SURFACE_LOCK_WRITE);
    EXPECT_FALSE(surface.IsLocked());
  }
}

TEST(FillRect, TwentyFourBitPixelsAreLowByteFirst) {
  uint8_t bytes[6] = {};
  CMemorySurface surface(2, 1, CPixelFormat(PIXEL_R8G8B8), bytes);
  const unsigned colour = 0xFF123456;
  FillRect(surface, CRect(0, 0, 1, 0), &colour);
  const uint8_t expected[6] = {0x56, 0x34, 0x12, 0x56, 0x34, 0x12};
  EXPECT_EQ(std::memcmp(bytes, expected, 6), 0);
}

TEST(FillRect, OtherFormatsAndLockedSurfacesAreHandledAsTheyStand) {
  for (int format : {int{PIXEL_D16}, 158 /* l8 */, int{PIXEL_DXT1}}) {
    CSpySurface surface(4, 3, CPixelFormat(format), 4);
    // Formats that cannot be drawn to are left as they are, without an error.
    FillRect(surface, CRect(0, 0, 3, 2), &kWhite);
    ClearSurface(surface, &kWhite);
    EXPECT_TRUE(SetPixels(surface).empty()) << format;
  }
  CSpySurface held(4, 3, CPixelFormat(PIXEL_R5G6B5), 4);
  LockForTest(held);
  // The rectangle is inclusive, so this is one pixel. The surface is already locked: FillRect must
  // use that lock and leave it to its holder, hence a count of 1 and a surface still locked.
  FillRect(held, CRect(0, 0, 0, 0), &kWhite);
  EXPECT_EQ(held.locks, 1);
  EXPECT_TRUE(held.IsLocked());
  EXPECT_EQ(held.Get(0, 0), 0xFFFFu);
}

TEST(ClearSurface, ZeroesContiguousPixelsOrFillsRowByRow) {
  CSpySurface contiguous(4, 3, CPixelFormat(PIXEL_PALETTE8), 4);
  contiguous.FillWith(7);
  const unsigned zero = 0;
  ClearSurface(contiguous, &zero);
  EXPECT_TRUE(SetPixels(contiguous).empty());
  EXPECT_EQ(contiguous.locks, 1);

  // A row of 4 pixels in a pitch of 5 leaves a gap, so the pixels are not one block and have to be
  // filled row by row.
  CSpySurface padded(4, 3, CPixelFormat(PIXEL_R5G6B5), 5);
  ClearSurface(padded, &kWhite);
  EXPECT_EQ(SetPixels(padded).size(), 12u);
  padded.FillWith(7);
  ClearSurface(padded, &zero);
  EXPECT_TRUE(SetPixels(padded).empty());
  EXPECT_TRUE(padded.GuardsIntact());
}

TEST(DrawCheckerboard, AlternatesWhiteAndBlackCells) {
  CSpySurface surface(4, 3, CPixelFormat(PIXEL_X8R8G8B8), 5);
  LockForTest(surface);
  DrawCheckerboard(surface, 2);
  const uint32_t w = 0xFFFFFF, b = 0;
  // A cell is white when x / 2 + y / 2 is even: (2, 0) gives 1, black, and (2, 2) gives 2, white.
  const uint32_t expected[3][4] = {{w, w, b, b}, {w, w, b, b}, {b, b, w, w}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(surface.Get(x, y), expected[y][x]) << x << "," << y;

  CSpySurface corner(4, 3, CPixelFormat(PIXEL_R5G6B5), 4);
  LockForTest(corner);
  // Only the size of the rectangle counts, 2 by 21 pixels; the pattern starts at the surface's
  // corner and is cut to its 3 rows.
  DrawCheckerboard(corner, 1, CRect(10, 10, 11, 30));
  EXPECT_EQ(SetPixels(corner), (CPixelSet{{0, 0}, {1, 1}, {0, 2}}));
  DrawCheckerboard(corner, 0);
  EXPECT_TRUE(corner.GuardsIntact());
}

class BitmapFontTest : public ::testing::Test {
 protected:
  // Every code has 16 bytes, one for each row of its glyph. The copy has to be taken before a test
  // replaces the font.
  void SetUp() override { std::memcpy(m_saved, BitmapFontGlyphs(), sizeof m_saved); }
  void TearDown() override { SetBitmapFont(m_saved, 10, 16); }
  char m_saved[BITMAP_FONT_BYTES];
};

TEST_F(BitmapFontTest, LetterALandsInItsCell) {
  CSpySurface surface(12, 16, CPixelFormat(PIXEL_X8R8G8B8), 13);
  LockForTest(surface);
  DrawString(surface, {0, 0}, "A", &kWhite);
  const uint8_t rows[16] = {0x00, 0x18, 0x24, 0x42, 0x81, 0x81, 0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0, 0, 0, 0};
  CPixelSet expected;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c)
      if (rows[r] & (0x80 >> c)) expected.insert({3 + c, r});
  EXPECT_EQ(SetPixels(surface), expected);

  auto glyphIsBlank = [](int code) {
    const uint8_t* rows = BitmapFontGlyphs() + code * 16;
    return std::all_of(rows, rows + 16, [](uint8_t row) { return row == 0; });
  };
  EXPECT_TRUE(glyphIsBlank(0x00));
  EXPECT_TRUE(glyphIsBlank(0x20));
  EXPECT_TRUE(glyphIsBlank(0xFF));
  EXPECT_FALSE(glyphIsBlank(0x01));  // the smiling face

  CSpySurface empty(12, 16, CPixelFormat(PIXEL_X8R8G8B8), 12);
  LockForTest(empty);
  DrawString(empty, {0, 0}, "", &kWhite);
  DrawString(empty, {0, 0}, "  ", &kWhite);
  EXPECT_TRUE(SetPixels(empty).empty());
}

TEST_F(BitmapFontTest, HighCodesUseTheirOwnGlyphs) {
  char glyphs[BITMAP_FONT_BYTES] = {};
  // As a signed char 0x82 is negative, so it must be made unsigned before it picks a glyph. Bits 7
  // and 0 land at 10 + 3 = 13 and 10 + 3 + 7 = 20; the glyph of 0x02 would show at 16 and 17
  // instead.
  glyphs[0x82 * 16 + 2] = '\x81';  // the outer columns of row 2
  glyphs[0x02 * 16 + 2] = '\x18';  // the code without its top bit differs
  SetBitmapFont(glyphs, 10, 16);
  CSpySurface surface(24, 16, CPixelFormat(PIXEL_R5G6B5), 25);
  LockForTest(surface);
  DrawString(surface, {10, 0}, "\x82", &kWhite);
  EXPECT_EQ(SetPixels(surface), (CPixelSet{{13, 2}, {20, 2}}));
}

TEST_F(BitmapFontTest, TextIsClippedToTheClipAndTheSurface) {
  char solid[BITMAP_FONT_BYTES];
  std::memset(solid, 0xFF, sizeof solid);
  SetBitmapFont(solid, 10, 16);
  // From (-9, -3) the first cell's columns are -6 to 1, the second's 4 to 11,
  // and rows -3 to 12.
  const struct {
    // Columns 2 and 3 are the gap between two glyphs, so the last clip shows nothing.
    CRect clip;
    std::vector<int> columns;
    int top, bottom;
  } cases[] = {
      {CRect(-50, -50, 50, 50), {0, 1, 4, 5}, 0, 4},
      {CRect(1, 1, 4, 3), {1, 4}, 1, 3},
      {CRect(2, 0, 3, 4), {}, 0, -1},
  };
  for (const auto& c : cases) {
    CSpySurface surface(6, 5, CPixelFormat(PIXEL_R5G6B5), -7);
    LockForTest(surface);
    DrawString(surface, {-9, -3}, "ABCD", c.clip, &kWhite);
    CPixelSet expected;
    for (int x : c.columns)
      for (int y = c.top; y <= c.bottom; ++y) expected.insert({x, y});
    EXPECT_EQ(SetPixels(surface), expected) << c.clip.left << "," << c.clip.top;
    EXPECT_TRUE(surface.GuardsIntact());
  }
}

TEST_F(BitmapFontTest, CellHeightIsHeldToTheGlyphRows) {
  char glyphs[BITMAP_FONT_BYTES] = {};
  std::memset(glyphs + 'B' * 16, 0xFF, 16);  // the glyph after A is solid
  glyphs['A' * 16 + 15] = 0x01;
  // A height of 40 is cut to 16; otherwise the rows after A's would be read from the solid B. A
  // cell 8 wide starts its glyph 1 pixel in, so the lowest bit lands at 1 + 7 = 8.
  SetBitmapFont(glyphs, 8, 40);
  EXPECT_EQ(BitmapFontCellHeight(), 16);
  CSpySurface surface(10, 40, CPixelFormat(PIXEL_PALETTE8), 10);
  LockForTest(surface);
  DrawString(surface, {0, 0}, "A", &kWhite);
  EXPECT_EQ(SetPixels(surface), (CPixelSet{{8, 15}}));
}

TEST_F(BitmapFontTest, LoadReadsWholeFontFilesOnly) {
  const TestFolder folder("display");
  const auto whole = folder / "font-whole.fnt";
  const auto shortFile = folder / "font-short.fnt";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(whole, std::ios::binary) << std::string(BITMAP_FONT_BYTES, '\x5A');
  std::ofstream(shortFile, std::ios::binary) << std::string(100, '\x33');
  char glyphs[BITMAP_FONT_BYTES] = {};
  EXPECT_FALSE(LoadBitmapFont((folder / "font-missing.fnt").string(), glyphs));
  EXPECT_FALSE(LoadBitmapFont(shortFile.string(), glyphs));
  // The short file must not have changed the buffer, not even its first byte.
  EXPECT_EQ(glyphs[0], 0);
  EXPECT_TRUE(LoadBitmapFont(whole.string(), glyphs));
  EXPECT_EQ(glyphs[0], '\x5A');
  EXPECT_EQ(glyphs[BITMAP_FONT_BYTES - 1], '\x5A');
}

}  // namespace
