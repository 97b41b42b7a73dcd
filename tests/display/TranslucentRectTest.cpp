#include "display/TranslucentRect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Rect.h"
#include "display/Surface.h"

namespace {

TEST(TranslucentRect, HalfColourPlusHalfPixelWithoutCarries) {
  struct Case16 {
    uint16_t pixel, color, expected;
  };
  const Case16 cases16[] = {
      {0x0000, 0xFFFF, 0x7BEF},  // white over black: each channel just under half
      {0xFFFF, 0xFFFF, 0xF7DE},  // low bits dropped on both sides
      {0xF800, 0x07E0, 0x7BE0},  // red and green meet without spilling into each other
      {0x0821, 0x0821, 0x0000},  // the lowest bit of every channel is lost
  };
  for (const Case16& c : cases16) {
    uint16_t row[3] = {c.pixel, c.pixel, c.pixel};
    BlendHalfRow16(row, 2, c.color);
    EXPECT_EQ(row[0], c.expected) << std::hex << c.pixel << " " << c.color;
    EXPECT_EQ(row[1], c.expected);
    EXPECT_EQ(row[2], c.pixel) << "stops at the count";
  }
  struct Case32 {
    uint32_t pixel, color, expected;
  };
  const Case32 cases32[] = {
      {0xFF000000, 0xFFFFFFFF, 0x007F7F7F},  // alpha is not kept
      {0x00FF00FF, 0x0000FF00, 0x007F7F7F},
      {0x00102030, 0x00302010, 0x00202020},
      {0x00010101, 0x00010101, 0x00000000},
  };
  for (const Case32& c : cases32) {
    uint32_t row[2] = {c.pixel, c.pixel};
    BlendHalfRow32(row, 1, c.color);
    EXPECT_EQ(row[0], c.expected) << std::hex << c.pixel << " " << c.color;
    EXPECT_EQ(row[1], c.pixel);
  }
}

// A 4 x 3 surface filled with `pixel`, blended with white over `rect`; the
// result as a map of 'b' (blended) and '.' (untouched) per row.
template <class Pixel>
std::vector<std::string> BlendMap(int formatId, Pixel pixel, const CRect& rect, Pixel* blended) {
  CMemorySurface surface(4, 3, CPixelFormat(formatId));
  for (uint32_t y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) reinterpret_cast<Pixel*>(surface.Row(y))[x] = pixel;
  }
  DrawTranslucentRect(surface, rect, 0xFFFFFFFF);
  EXPECT_FALSE(surface.IsLocked()) << "locked only for the time";
  std::vector<std::string> map;
  for (uint32_t y = 0; y < 3; ++y) {
    std::string line;
    for (int x = 0; x < 4; ++x) {
      const Pixel value = reinterpret_cast<Pixel*>(surface.Row(y))[x];
      if (value != pixel) *blended = value;
      line += value == pixel ? '.' : 'b';
    }
    map.push_back(line);
  }
  return map;
}

TEST(TranslucentRect, CoversRightMinusLeftPixelsOfBottomMinusTopRowsWithinTheSurface) {
  struct Case {
    CRect rect;  // (left, top, right, bottom)
    std::vector<std::string> map;
  };
  const Case cases[] = {
      {CRect(1, 0, 3, 2), {".bb.", ".bb.", "...."}},
      {CRect(-5, -5, 1, 1), {"b...", "....", "...."}},  // held to the surface
      {CRect(3, 2, 99, 99), {"....", "....", "...b"}},
      {CRect(2, 1, 2, 3), {"....", "....", "...."}},    // no width
      {CRect(3, 1, 1, 2), {"....", "....", "...."}},    // inverted
  };
  for (const Case& c : cases) {
    uint16_t blended16 = 0;
    uint32_t blended32 = 0;
    EXPECT_EQ(BlendMap<uint16_t>(PIXEL_R5G6B5, 0x0000, c.rect, &blended16), c.map);
    EXPECT_EQ(BlendMap<uint32_t>(PIXEL_X8R8G8B8, 0x00000000, c.rect, &blended32), c.map);
    if (c.map[0] != "....") {
      EXPECT_EQ(blended16, 0x7BEF);
      EXPECT_EQ(blended32, 0x7F7F7Fu);
    }
  }
}

TEST(TranslucentRect, LeavesOtherDepthsAlone) {
  CMemorySurface surface(2, 2, CPixelFormat(PIXEL_PALETTE8));
  surface.Row(0)[0] = 7;
  DrawTranslucentRect(surface, CRect(0, 0, 2, 2), 0xFFFFFFFF);
  EXPECT_EQ(surface.Row(0)[0], 7);
}

}  // namespace
