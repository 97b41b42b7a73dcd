/*
 * Checks two surface operations on small images: a rectangle copy that skips pixels of a key
 * colour, and a darkening pass steered by a mask of dirty tiles and a 16-bit map. A test fills
 * source and destination with values that can be told apart, makes the call, then reads the
 * destination back. The spy surfaces also record the flags in force at the lock and report whether
 * their guards are intact. The darkening tests share a fixture whose mask starts with no column
 * marked, so a test marks the columns it wants darkened before the call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SurfaceTestKit.h"
#include "display/Blit.h"

namespace {

TEST(CopyRectColorKey, KeyPixelsLeaveTheDestinationAlone) {
  const struct {
    int format;
    // The key as a pixel of this format. The call is given the colour 0xFF00FF00: its green 0xFF
    // becomes 0xFF >> 2 = 63 in 5-6-5, and 63 << 5 is 0x07E0. In 32 bits the top byte drops out
    // and 0x0000FF00 remains.
    uint32_t key;
  } cases[] = {{PIXEL_R5G6B5, 0x07E0}, {PIXEL_X8R8G8B8, 0x0000FF00}};
  for (const auto& c : cases) {
    CSpySurface source(4, 3, CPixelFormat(c.format), 5);
    CSpySurface destination(4, 3, CPixelFormat(c.format), -5);
    source.FillWith(0x1234);
    source.Put(2, 1, c.key);
    destination.FillWith(0x4321);
    CopyRectColorKey(destination, CRect(0, 0, 3, 2), source, CRect(0, 0, 3, 2), 0xFF00FF00);
    EXPECT_EQ(destination.Get(2, 1), 0x4321u) << c.format;
    EXPECT_EQ(destination.Get(1, 1), 0x1234u);
    EXPECT_EQ(destination.flagsAtLock, SURFACE_LOCK_WRITE);
    EXPECT_EQ(source.flagsAtLock, SURFACE_LOCK_READ);
    EXPECT_TRUE(destination.GuardsIntact());
  }
}

// Source pixel (x, y) holds 0x100 + y * 16 + x, so every copied pixel tells
// where it came from.
struct CRectCase {
  // Both corners belong to the rectangle, so (0, 0, 3, 2) spans 4 x 3 = 12 pixels.
  CRect destination, source;
  int count;           // pixels copied
  int offsetX, offsetY;  // source position minus destination position
};

// In the second row the destination's left moves from -2 to 0 and takes the source's left from 0
// to 2, while the tops move by 1. Source columns 2 to 4 and rows 1 to 3 remain, which is 9 pixels.
// In the third row the source moves in by 1 and pushes the destination's corner to (2, 2), leaving
// two pixels of its last row.
const CRectCase kRectCases[] = {
    {CRect(0, 0, 3, 2), CRect(1, 1, 4, 3), 12, 1, 1},
    // Corners outside their surface move in and drag the other corner along.
    {CRect(-2, -1, 3, 2), CRect(0, 0, 4, 3), 9, 2, 1},
    {CRect(1, 1, 3, 2), CRect(-1, -1, 4, 3), 2, -2, -2},
    {CRect(-10, -10, -5, -5), CRect(0, 0, 4, 3), 0, 0, 0},
    {CRect(0, 0, 3, 2), CRect(5, 0, 9, 3), 0, 0, 0},  // right of the source
    {CRect(3, 0, 1, 2), CRect(0, 0, 4, 3), 0, 0, 0},  // right before left
    {CRect(2, 1, 2000, 2000), CRect(0, 0, 4, 3), 4, -2, -1},
};

TEST(CopyRectColorKey, RectanglesAreClippedAtTheirCornersAndExtents) {
  for (const CRectCase& c : kRectCases) {
    SCOPED_TRACE(testing::Message() << c.destination.left << "," << c.destination.top << " from " << c.source.left
                                    << "," << c.source.top);
    CSpySurface source(5, 4, CPixelFormat(PIXEL_X8R8G8B8), -6);
    CSpySurface destination(4, 3, CPixelFormat(PIXEL_X8R8G8B8), 5);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) source.Put(x, y, 0x100 + y * 16 + x);
    // The key becomes 0x00FFFFFF here, a value the source does not hold, so clipping alone decides
    // what is copied.
    CopyRectColorKey(destination, c.destination, source, c.source, 0xFFFFFFFF);
    int copied = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const uint32_t value = destination.Get(x, y);
        // Source values run from 0x100 to 0x134, so a zero can only be a pixel the copy did not
        // write.
        if (value == 0) continue;
        ++copied;
        EXPECT_EQ(value, 0x100u + (y + c.offsetY) * 16 + (x + c.offsetX)) << x << "," << y;
      }
    EXPECT_EQ(copied, c.count);
    EXPECT_TRUE(destination.GuardsIntact());
    // Holds for the empty rectangles too: a copy that ends early still has to release both locks.
    EXPECT_FALSE(destination.IsLocked());
    EXPECT_FALSE(source.IsLocked());
  }
}

TEST(CopyRectColorKey, LargeDestinationRectangleIsCutToTheSurface) {
  CMemorySurface source(700, 500, CPixelFormat(PIXEL_R5G6B5));
  CMemorySurface destination(640, 480, CPixelFormat(PIXEL_R5G6B5));
  std::fill_n(static_cast<uint16_t*>(source.pixels), 700 * 500, uint16_t{0x1234});
  std::fill_n(static_cast<uint16_t*>(destination.pixels), 640 * 480, uint16_t{0});
  // The source rectangle is larger than what is left of the destination, so the destination's edge
  // sets the size: columns 10 to 639 and rows 10 to 479, or 630 x 470 pixels.
  CopyRectColorKey(destination, CRect(10, 10, 2000, 2000), source, CRect(0, 0, 699, 499), 0xFF000000);
  const uint16_t* pixels = static_cast<const uint16_t*>(destination.pixels);
  EXPECT_EQ(std::count(pixels, pixels + 640 * 480, 0x1234), 630 * 470);
  EXPECT_EQ(pixels[10 * 640 + 10], 0x1234);
  EXPECT_EQ(pixels[9 * 640 + 10], 0);
}

TEST(CopyRectColorKey, DifferentOrUnsupportedFormatsCopyNothing) {
  // The last two pairs have equal formats on both sides, so equality is not enough: 24-bit and
  // depth pixels are refused as well.
  const int pairs[][2] = {{PIXEL_R5G6B5, PIXEL_X8R8G8B8}, {PIXEL_R8G8B8, PIXEL_R8G8B8}, {PIXEL_D16, PIXEL_D16}};
  for (const auto& p : pairs) {
    CSpySurface source(4, 3, CPixelFormat(p[0]), 4);
    CSpySurface destination(4, 3, CPixelFormat(p[1]), 4);
    source.FillWith(0x1234);
    CopyRectColorKey(destination, CRect(0, 0, 3, 2), source, CRect(0, 0, 3, 2), 0);
    EXPECT_EQ(destination.Get(0, 0), 0u);
    // The refusal still has to pass through the unlock, exactly once.
    EXPECT_EQ(source.unlocks, 1);
  }
}

// A 64-column face of two rows at one pixel per tile, and a destination twice
// as wide and `scaleY` times as high.
struct CDarkenFixture {
  CSpySurface destination;
  CSpySurface map;
  // One 64-bit word per face row. The mask keeps the pointer taken from data(), so resizing this
  // vector after construction would leave the mask pointing at freed memory.
  std::vector<uint64_t> rows;
  CTileMaskRows mask;

  explicit CDarkenFixture(int format, uint32_t scaleY = 1)
      : destination(128, 2 * scaleY, CPixelFormat(format), 131),
        map(64, 2, CPixelFormat(PIXEL_R5G6B5), 65),
        rows(2, 0) {
    destination.FillWith(0xFFFF);
    // 0x0FFF is the marker value. With the whole map set to it, a test has to put another value
    // somewhere before a marked tile darkens.
    map.FillWith(0x0FFF);
    mask = {rows.data(), 2, 0, 1, 1, 64};
  }
  // Column 0 is the highest bit of the word and column 63 the lowest; `last` is included. Columns
  // 0 to 3 set the top four bits.
  void MarkColumns(int row, int first, int last) {
    for (int c = first; c <= last; ++c) rows[row] |= uint64_t{1} << (63 - c);
  }
};

TEST(DarkenTileRuns, CleanMaskChangesNothing) {
  CDarkenFixture fixture(PIXEL_R5G6B5);
  fixture.map.FillWith(0);
  // A first row after the last row is an empty range. The map holds no marker here, so only the
  // mask keeps the pixels bright.
  fixture.mask.firstDirtyRow = 2;
  fixture.mask.lastDirtyRow = 1;
  DarkenTileRuns(fixture.destination, fixture.destination, fixture.map, fixture.mask);
  for (int x = 0; x < 128; ++x) EXPECT_EQ(fixture.destination.Get(x, 0), 0xFFFFu);
  EXPECT_EQ(fixture.destination.flagsAtLock, SURFACE_LOCK_WRITE | SURFACE_LOCK_DRAW);
  EXPECT_EQ(fixture.map.flagsAtLock, SURFACE_LOCK_READ);
}

TEST(DarkenTileRuns, HalvesBlocksUnderDirtyTilesExceptRunsOfTheMarker) {
  const struct {
    int format;
    // White with each field halved and rounded down: 31, 63, 31 become 15, 31, 15, which pack to
    // 0x7BEF. In 5-5-5 the unused top bit is lost too, giving 0x3DEF.
    uint32_t halved;
  } cases[] = {{PIXEL_R5G6B5, 0x7BEF}, {PIXEL_R5G5B5, 0x3DEF}};
  for (const auto& c : cases) {
    CDarkenFixture fixture(c.format);
    fixture.MarkColumns(0, 0, 3);
    fixture.MarkColumns(1, 62, 63);
    fixture.map.Put(2, 0, 0);  // the marker pair at columns 0 and 1 stays bright
    fixture.map.Put(63, 1, 0x1234);
    DarkenTileRuns(fixture.destination, fixture.destination, fixture.map, fixture.mask);
    // Each map column covers two destination pixels. Column 3 is the marker again, but its left
    // neighbour is not, so its pixels 6 and 7 are darkened; pixel 8 belongs to column 4, which is
    // not dirty.
    const uint32_t expected0[] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, c.halved, c.halved, c.halved, c.halved, 0xFFFF};
    for (int x = 0; x < 9; ++x) EXPECT_EQ(fixture.destination.Get(x, 0), expected0[x]) << c.format << " x " << x;
    EXPECT_EQ(fixture.destination.Get(125, 1), 0xFFFFu);
    EXPECT_EQ(fixture.destination.Get(126, 1), c.halved);
    EXPECT_EQ(fixture.destination.Get(127, 1), c.halved);
    EXPECT_TRUE(fixture.destination.GuardsIntact());
  }
}

TEST(DarkenTileRuns, RunAtTheFaceEdgeDarkensOneBlockMoreOnScaledRows) {
  CDarkenFixture fixture(PIXEL_R5G6B5, 2);
  // Face row 1 covers destination rows 2 and 3 at this scale. Column 60 is dirty but is a marker
  // following a marker, so destination pixels 120 and 121 stay bright.
  fixture.MarkColumns(1, 60, 63);
  fixture.mask.firstDirtyRow = 1;
  fixture.map.Put(61, 1, 0);
  DarkenTileRuns(fixture.destination, fixture.destination, fixture.map, fixture.mask);
  // Map pixels 61 and 62 darken destination columns 122 to 125; the run ends
  // at the face's edge, so the block after them (126, 127) is darkened too,
  // although map pixel 63 and the one left of it are both the marker.
  for (int y = 0; y < 4; ++y)
    for (int x = 116; x < 128; ++x)
      EXPECT_EQ(fixture.destination.Get(x, y), y >= 2 && x >= 122 ? 0x7BEFu : 0xFFFFu) << x << "," << y;
  EXPECT_TRUE(fixture.destination.GuardsIntact());
}

}  // namespace
