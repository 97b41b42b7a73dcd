#include "core/TranslucentRect.h"

#include <gtest/gtest.h>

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

}  // namespace
