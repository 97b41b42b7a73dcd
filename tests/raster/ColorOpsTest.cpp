/*
 * Checks the 16-bit colour arithmetic one pixel at a time, with no rasterizer or surface involved.
 * Each table row names an operation, a pixel layout, a factor or level and packed operands; the
 * test builds the layout's channel masks, Apply runs the operation, and the packed result must
 * equal the expected word exactly. A second test covers the step from an interpolated light value
 * to a level. The cases share no state, so rows can be added or reordered freely.
 */
#include <gtest/gtest.h>

#include "raster/ColorOps.h"

namespace {

// Each word of the second group has every bit above its channel's field set, which is where a
// carry out of that field lands. One factor serves all three channels.
RasterChannels Channels565(uint32_t factor) { return {{0xF800, 0x07E0, 0x1F}, {0xFFFF0000, 0xFFFFF800, 0xFFFFFFE0}, {factor, factor, factor}}; }
// Bit 15 lies above the red field here, so it counts as red's overflow, not as colour.
RasterChannels Channels555(uint32_t factor) { return {{0x7C00, 0x03E0, 0x1F}, {0xFFFF8000, 0xFFFFFC00, 0xFFFFFFE0}, {factor, factor, factor}}; }

// Nothing is masked: red and blue must stay within 31 and green within 63, or they spill into the
// neighbouring field.
uint32_t P565(uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 5 | b; }
uint32_t P555(uint32_t r, uint32_t g, uint32_t b) { return r << 10 | g << 5 | b; }

enum class Op { Shade, Add, SrcSubDest, DestSubSrc, AddVar, SrcSubDestVar, DestSubSrcVar, VarBlend };

// The blend flags are template arguments and so must be constants, hence one case per operation.
// Shade ignores d, and the blends ignore level because their factor comes from ch.
uint32_t Apply(Op op, uint32_t t, uint32_t d, uint32_t level, const RasterChannels& ch) {
  switch (op) {
    case Op::Shade: return ShadePixel16(t, level, ch);
    case Op::Add: return BlendPixel16<RASTER_ADD>(t, d, ch);
    case Op::SrcSubDest: return BlendPixel16<RASTER_SRCSUBDEST>(t, d, ch);
    case Op::DestSubSrc: return BlendPixel16<RASTER_DESTSUBSRC>(t, d, ch);
    case Op::AddVar: return BlendPixel16<RASTER_ADD | RASTER_VAR>(t, d, ch);
    case Op::SrcSubDestVar: return BlendPixel16<RASTER_SRCSUBDEST | RASTER_VAR>(t, d, ch);
    case Op::DestSubSrcVar: return BlendPixel16<RASTER_DESTSUBSRC | RASTER_VAR>(t, d, ch);
    case Op::VarBlend: return BlendPixel16<RASTER_VAR>(t, d, ch);
  }
  return 0;
}

// Hand-computed per channel (red, green, blue fields), both layouts.
TEST(ColorOps, MatchHandComputedCases) {
  struct Case {
    const char* why;
    Op op;
    bool is565;
    // In 32nds: at 16, white over black gives 31 * 16 / 32 = 15 and 63 * 16 / 32 = 31, packed as
    // 0x7BEF.
    uint32_t factorOrLevel;
    uint32_t texel, dest, expected;
  } cases[] = {
      {"half range saturates every channel", Op::Add, true, 0, 0x8410, 0x8410, 0xFFFF},
      {"555 add clears bit 15", Op::Add, false, 0, 0x8421, 0x8421, 0x0842},
      {"add below saturation", Op::Add, true, 0, P565(3, 10, 4), P565(5, 20, 6), P565(8, 30, 10)},
      {"add saturates one channel only", Op::Add, true, 0, P565(20, 1, 1), P565(20, 2, 2), P565(31, 3, 3)},
      {"source minus destination clamps at 0", Op::SrcSubDest, true, 0, 0x0841, 0x1082, 0x0000},
      {"source minus destination", Op::SrcSubDest, true, 0, P565(9, 40, 7), P565(4, 41, 2), P565(5, 0, 5)},
      {"destination minus source", Op::DestSubSrc, true, 0, P565(9, 40, 7), P565(4, 41, 2), P565(0, 1, 0)},
      {"555 destination minus source", Op::DestSubSrc, false, 0, P555(1, 2, 3), P555(31, 31, 31), P555(30, 29, 28)},
      {"weighted add at factor 16 adds the texel", Op::AddVar, true, 16, P565(1, 2, 1), P565(1, 2, 1), P565(2, 4, 2)},
      {"weighted add at factor 32 adds it twice", Op::AddVar, true, 32, P565(1, 2, 1), P565(1, 2, 1), P565(3, 6, 3)},
      {"weighted add saturates", Op::AddVar, true, 32, P565(20, 40, 20), P565(1, 1, 1), P565(31, 63, 31)},
      {"weighted add floors the product", Op::AddVar, false, 8, P555(3, 3, 3), P555(0, 0, 0), P555(1, 1, 1)},
      {"weighted source saturates before the subtraction", Op::SrcSubDestVar, true, 32, P565(20, 40, 20),
       P565(10, 10, 10), P565(21, 53, 21)},
      {"weighted source minus destination clamps", Op::SrcSubDestVar, true, 16, P565(2, 2, 2), P565(5, 5, 5), 0},
      {"red and green subtract the ceiling, blue the floor", Op::DestSubSrcVar, false, 8, P555(1, 1, 1),
       P555(3, 3, 3), 0x0843},
      {"weighted subtraction clamps at 0", Op::DestSubSrcVar, true, 32, P565(10, 10, 10), P565(5, 5, 5), 0},
      {"blend at 16: white over black", Op::VarBlend, true, 16, 0xFFFF, 0x0000, 0x7BEF},
      {"blend at 16: black over white floors too", Op::VarBlend, true, 16, 0x0000, 0xFFFF, 0x7BEF},
      {"blend at 32 gives the source", Op::VarBlend, false, 32, P555(7, 8, 9), P555(30, 1, 2), P555(7, 8, 9)},
      {"blend at 0 keeps the destination", Op::VarBlend, true, 0, P565(7, 8, 9), P565(30, 1, 2), P565(30, 1, 2)},
      {"level 31 keeps 31/32", Op::Shade, true, 31, 0xFFFF, 0, 0xF7BE},
      {"level 0 gives black", Op::Shade, true, 0, 0xFFFF, 0, 0},
      {"level 16 halves, rounding down", Op::Shade, false, 16, P555(31, 7, 2), 0, P555(15, 3, 1)},
  };
  for (const Case& c : cases) {
    const RasterChannels ch = c.is565 ? Channels565(c.factorOrLevel) : Channels555(c.factorOrLevel);
    // A mismatch doesn't stop the loop, so the text in why tells which row failed.
    EXPECT_EQ(Apply(c.op, c.texel, c.dest, c.factorOrLevel, ch), c.expected) << c.why;
  }
}

// A level spans 1024 units, so 32767 / 1024 gives 31, the last one.
TEST(ColorOps, LightLevelIsClampedIntoThe32Tables) {
  EXPECT_EQ(LightLevel(0), 0u);
  EXPECT_EQ(LightLevel(32767), 31u);
  EXPECT_EQ(LightLevel(1023), 0u);
  EXPECT_EQ(LightLevel(1024), 1u);
  EXPECT_EQ(LightLevel(40000), 31u);                        // past full intensity
  // Arrives as 4294966796, so it must be recognised as negative before the upper clamp, which
  // would give 31.
  EXPECT_EQ(LightLevel(static_cast<uint32_t>(-500)), 0u);  // below 0
}

}  // namespace
