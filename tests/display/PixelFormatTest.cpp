/*
 * Checks the pixel format type and its helper functions against values written out by hand. A
 * format can be built from a numeric id or from its fields, and the tests go both ways: id to
 * fields, then fields back to id and name. Fields that match no named row must still yield a
 * readable description. The remaining tests pack colours into pixels, convert pixels between
 * formats, and pin down the mask and shift helpers with their zero and full-width inputs.
 */
#include "display/PixelFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One expected row of the table. Depth formats keep their depth bits in the alpha mask and stencil
// formats their bits in the red mask, while luminance sits in the blue mask; the rows below depend
// on this sharing.
struct CRow {
  int id;
  const char* name;
  CPixelFormat fields;
};

// Moves the four-character code to the end, where it can default to zero, because few rows need
// it; the constructor takes it third.
CPixelFormat F(uint32_t bits, uint32_t flags, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t fourCC = 0) {
  return CPixelFormat(bits, flags, fourCC, r, g, b, a);
}

// Flag combinations, not channel orders: the masks alone decide where the channels lie, so
// a4r4g4b4 and r4g4b4a4 carry the same flags.
constexpr uint32_t RGBA = PF_RGB | PF_ALPHA;
constexpr uint32_t DS = PF_DEPTH | PF_STENCIL;
// The integer flag is all that separates z16, z24 and z32 from d16, d24 and d32, whose sizes and
// masks are the same.
constexpr uint32_t Z = PF_DEPTH | PF_INTEGER;

// Every row of the named-format table, written out field by field.
const CRow kRows[] = {
    {128, "unknown", F(0, 0, 0, 0, 0, 0)},
    {129, "palette1", F(1, PF_PALETTED, 0, 0, 0, 0)},
    {130, "palette2", F(2, PF_PALETTED, 0, 0, 0, 0)},
    {131, "palette4", F(4, PF_PALETTED, 0, 0, 0, 0)},
    {132, "palette8", F(8, PF_PALETTED, 0, 0, 0, 0)},
    {133, "palette16", F(16, PF_PALETTED, 0, 0, 0, 0)},
    {134, "r3g3b2", F(8, PF_RGB, 0xE0, 0x1C, 0x03, 0)},
    {135, "b3g3r2", F(8, PF_RGB, 0x03, 0x1C, 0xE0, 0)},
    {136, "r5g5b5", F(16, PF_RGB, 0x7C00, 0x03E0, 0x001F, 0)},
    {137, "b5g5r5", F(16, PF_RGB, 0x001F, 0x03E0, 0x7C00, 0)},
    {138, "r5g6b5", F(16, PF_RGB, 0xF800, 0x07E0, 0x001F, 0)},
    {139, "b5g6r5", F(16, PF_RGB, 0x001F, 0x07E0, 0xF800, 0)},
    {140, "a4r4g4b4", F(16, RGBA, 0x0F00, 0x00F0, 0x000F, 0xF000)},
    {141, "r4g4b4a4", F(16, RGBA, 0xF000, 0x0F00, 0x00F0, 0x000F)},
    {142, "a1r5g5b5", F(16, RGBA, 0x7C00, 0x03E0, 0x001F, 0x8000)},
    {148, "r8g8b8", F(24, PF_RGB, 0xFF0000, 0xFF00, 0xFF, 0)},
    {149, "b8g8r8", F(24, PF_RGB, 0xFF, 0xFF00, 0xFF0000, 0)},
    {150, "x8r8g8b8", F(32, PF_RGB, 0xFF0000, 0xFF00, 0xFF, 0)},
    {151, "x8b8g8r8", F(32, PF_RGB, 0xFF, 0xFF00, 0xFF0000, 0)},
    {152, "r8g8b8x8", F(32, PF_RGB, 0xFF000000, 0xFF0000, 0xFF00, 0)},
    {153, "b8g8r8x8", F(32, PF_RGB, 0xFF00, 0xFF0000, 0xFF000000, 0)},
    {154, "a8r8g8b8", F(32, RGBA, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)},
    {155, "a8b8g8r8", F(32, RGBA, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)},
    {156, "r8g8b8a8", F(32, RGBA, 0xFF000000, 0xFF0000, 0xFF00, 0xFF)},
    {157, "b8g8r8a8", F(32, RGBA, 0xFF00, 0xFF0000, 0xFF000000, 0xFF)},
    {158, "l8", F(8, PF_LUMINANCE, 0, 0, 0xFF, 0)},
    {159, "a8l8", F(16, PF_ALPHA | PF_LUMINANCE, 0, 0, 0xFF, 0xFF00)},
    {160, "l8a8", F(16, PF_ALPHA | PF_LUMINANCE, 0, 0, 0xFF00, 0xFF)},
    {161, "d16", F(16, PF_DEPTH, 0, 0, 0, 0xFFFF)},
    {162, "d24", F(24, PF_DEPTH, 0, 0, 0, 0xFFFFFF)},
    {163, "d24x8", F(32, PF_DEPTH, 0, 0, 0, 0xFFFFFF00)},
    {164, "x8d24", F(32, PF_DEPTH, 0, 0, 0, 0x00FFFFFF)},
    {165, "d32", F(32, PF_DEPTH, 0, 0, 0, 0xFFFFFFFF)},
    {166, "z16", F(16, Z, 0, 0, 0, 0xFFFF)},
    {167, "z24", F(24, Z, 0, 0, 0, 0xFFFFFF)},
    {168, "z32", F(32, Z, 0, 0, 0, 0xFFFFFFFF)},
    {169, "s8", F(8, PF_STENCIL, 0xFF, 0, 0, 0)},
    {170, "s16", F(16, PF_STENCIL, 0xFFFF, 0, 0, 0)},
    {171, "s24", F(24, PF_STENCIL, 0xFFFFFF, 0, 0, 0)},
    {172, "s32", F(32, PF_STENCIL, 0xFFFFFFFF, 0, 0, 0)},
    {173, "d15s1", F(16, DS, 0x0001, 0, 0, 0xFFFE)},
    {174, "s1d15", F(16, DS, 0x8000, 0, 0, 0x7FFF)},
    {175, "d24s8", F(32, DS, 0xFF, 0, 0, 0xFFFFFF00)},
    {176, "s8d24", F(32, DS, 0xFF000000, 0, 0, 0x00FFFFFF)},
    {177, "dxt1", F(0, PF_FOURCC, 0, 0, 0, 0, 0x31545844)},
    {178, "dxt2", F(0, PF_FOURCC, 0, 0, 0, 0, 0x32545844)},
    {179, "dxt3", F(0, PF_FOURCC, 0, 0, 0, 0, 0x33545844)},
    {180, "dxt4", F(0, PF_FOURCC, 0, 0, 0, 0, 0x34545844)},
    {181, "dxt5", F(0, PF_FOURCC, 0, 0, 0, 0, 0x35545844)},
};

// The 49 rows are ids 128 to 142 and 148 to 181, 15 + 34. A row added to the table needs its line
// here and a new count.
TEST(PixelFormat, EveryNamedRowHasItsFieldsIdAndName) {
  EXPECT_EQ(std::size(kRows), 49u);
  for (const CRow& row : kRows) {
    SCOPED_TRACE(row.name);
    const CPixelFormat format(row.id);
    EXPECT_EQ(format, row.fields);
    // The id is found again from the fields, so two rows with equal fields would make this fail
    // for the later one.
    EXPECT_EQ(format.GetId(), row.id);
    EXPECT_EQ(format.GetName(), row.name);
  }
}

TEST(PixelFormat, IdsWithoutARowGiveTheUnknownFormat) {
  // Covers both sides of the id range, the gap from 143 to 147, zero and a negative id; each must
  // give the default-constructed format.
  for (int id : {0, 127, 143, 145, 147, 182, -1}) EXPECT_EQ(CPixelFormat(id), CPixelFormat()) << id;
}

TEST(PixelFormat, IdIsThatOfTheFirstEqualRow) {
  CPixelFormat depth(PIXEL_D16);
  // Changing a field changes the id: d16 with the integer flag has exactly the fields of z16.
  depth.flags |= PF_INTEGER;
  EXPECT_EQ(depth.GetId(), PIXEL_Z16);
  CPixelFormat extra(PIXEL_R5G6B5);
  // No row has this flag together with the 5-6-5 masks, and one differing flag is enough to lose
  // the name.
  extra.flags |= PF_BUMP;
  EXPECT_EQ(extra.GetId(), PIXEL_UNKNOWN);
  EXPECT_EQ(CPixelFormat(150), F(32, PF_RGB, 0xFF0000, 0xFF00, 0xFF, 0));
}

// Each format misses the named rows by some field. The second, for instance, has the code of dxt1
// but 4 bits per pixel where that row has 0. Flags are listed by name and then in hexadecimal,
// except that a four-character code is printed in their place, lowest byte first.
TEST(PixelFormat, UnnamedFormatsAreDescribed) {
  struct {
    CPixelFormat format;
    const char* text;
  } const cases[] = {
      {F(16, RGBA, 0xF800, 0x07C0, 0x003E, 0x0001), "unknown : rgb alpha (5), bpp 16, r f800, g 7c0, b 3e, a 1"},
      {F(4, PF_FOURCC, 0, 0, 0, 0, 0x31545844), "unknown : bpp 4, fourCC DXT1, r 0, g 0, b 0, a 0"},
      {F(16, 0, 0, 0, 0, 0), "unknown : (0), bpp 16, r 0, g 0, b 0, a 0"},
      // Bits above the twelve named flags show only in the number.
      {F(8, PF_INTEGER | 0x1000, 0, 0, 0, 0), "unknown : integer (1800), bpp 8, r 0, g 0, b 0, a 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.format.GetName(), c.text);
}

// Channels are cut to their top bits and moved under their masks. For 0xFF8040C0 in 5-6-5, red
// 0x80 >> 3 = 16, green 0x40 >> 2 = 16 and blue 0xC0 >> 3 = 24 give 0x8000 + 0x200 + 0x18 =
// 0x8218. A palette format passes the value through as an index, and a8l8 takes its luminance from
// blue. Plain l8, depth, stencil and compressed formats give 0.
TEST(PixelFormat, ColourToPixel) {
  struct {
    int id;
    uint32_t colour;
    uint32_t pixel;
  } const cases[] = {
      {PIXEL_R5G6B5, 0xFF8040C0, 0x8218},   {PIXEL_A1R5G5B5, 0xFF102030, 0x8886},
      {PIXEL_X8R8G8B8, 0xFF123456, 0x00123456}, {PIXEL_A4R4G4B4, 0x80FF8000, 0x8F80},
      {159 /* a8l8 */, 0x80FFFF40, 0x8040}, {PIXEL_PALETTE8, 42, 42},
      {PIXEL_B8G8R8, 0xFF123456, 0x563412}, {156 /* r8g8b8a8 */, 0x80123456, 0x12345680},
      {158 /* l8 */, 0xFFFFFFFF, 0},        {PIXEL_D16, 0xFFFFFFFF, 0},
      {PIXEL_Z16, 0xFFFFFFFF, 0},           {169 /* s8 */, 0xFFFFFFFF, 0},
      {PIXEL_DXT1, 0xFFFFFFFF, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorToPixel(CPixelFormat(c.id), &c.colour), c.pixel) << c.id;
}

// Green 0x87 shows the truncation: 0x87 >> 2 = 33, and 33 << 5 is 0x420, which with full red and
// blue makes 0xFC3F. Going wider, 31 becomes 31 << 3 = 0xF8 and not 0xFF, so white does not stay
// full white.
TEST(PixelFormat, ConvertPixelKeepsTopBitsWithoutRounding) {
  struct {
    int to, from;
    uint32_t pixel, expected;
  } const cases[] = {
      {PIXEL_X8R8G8B8, PIXEL_R5G6B5, 0xFFFF, 0x00F8FCF8},  // widening leaves low bits zero
      {PIXEL_A1R5G5B5, PIXEL_A8R8G8B8, 0x80FF0000, 0xFC00},
      {PIXEL_R5G6B5, PIXEL_X8R8G8B8, 0x00FF87FF, 0xFC3F},  // narrowing truncates
      {PIXEL_A8R8G8B8, PIXEL_A4R4G4B4, 0x8F80, 0x80F08000},
      {PIXEL_R5G6B5, PIXEL_D16, 0xFFFF, 0},  // no common channel
  };
  for (const auto& c : cases)
    EXPECT_EQ(ConvertPixel(CPixelFormat(c.to), CPixelFormat(c.from), c.pixel), c.expected) << c.to << " " << c.from;
}

TEST(PixelFormat, MaskFunctions) {
  // A mask with a gap counts as 4, the length of one run, not as its 8 set bits.
  EXPECT_EQ(MaskBitCount(0x0F0F), 4);
  EXPECT_EQ(MaskShift(0x07E0), 5);
  // An empty mask has no lowest set bit to search for, so zero is its agreed answer.
  EXPECT_EQ(MaskShift(0), 0);
  EXPECT_EQ(MaskBitCount(0), 0);
  EXPECT_EQ(MaskBitCount(0xFFFFFFFF), 32);
  // A positive count shifts right and a negative one left.
  EXPECT_EQ(ShiftSigned(0x80, 3), 0x10u);
  EXPECT_EQ(ShiftSigned(0x80, -3), 0x400u);
  EXPECT_EQ(ShiftSigned(0x80, 0), 0x80u);
  // C++ leaves a 32-bit shift by 32 undefined, so this result needs explicit handling in the
  // function.
  EXPECT_EQ(ShiftSigned(0x80, 32), 0u);
}

}  // namespace
