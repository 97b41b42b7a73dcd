#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "raster/ColorOps.h"
#include "tests/raster/RasterTestKit.h"

namespace {

uint32_t P565(uint32_t r, uint32_t g, uint32_t b) { return r << 11 | g << 5 | b; }

const uint32_t kTexel = P565(20, 40, 12);
const uint32_t kLitTexel = P565(1, 2, 3);  // the palettized light table's entry
const uint32_t kDest = P565(9, 50, 20);
constexpr uint32_t kIndex = 7;
constexpr uint32_t kLevel = 15;  // intensity 0.5

const uint32_t kVariants[] = {0,         0x400000,  0x100000,   0x500000,   0x2000000,  0x4000000,
                              0x8000000, 0x12000000, 0x14000000, 0x18000000, 0x10100000, 0x10500000};

uint32_t ApplyVariant(uint32_t flags, uint32_t source, uint32_t d, const RasterChannels& ch) {
  switch (flags & RASTER_BLENDS) {
    case RASTER_ADD: return AddPixel16(source, d, ch);
    case RASTER_SRCSUBDEST: return SubtractPixel16(source, d, ch);
    case RASTER_DESTSUBSRC: return SubtractPixel16(d, source, ch);
    case RASTER_VAR | RASTER_ADD: return AddVarPixel16(source, d, ch);
    case RASTER_VAR | RASTER_SRCSUBDEST: return SrcSubDestVarPixel16(source, d, ch);
    case RASTER_VAR | RASTER_DESTSUBSRC: return DestSubSrcVarPixel16(source, d, ch);
    case RASTER_VAR: return VarBlendPixel16(source, d, ch);
    default: return source;
  }
}

struct VariantTarget : RasterTarget {
  explicit VariantTarget(bool palettized)
      : RasterTarget(16, 16),
        texture(16, 16, CPixelFormat(palettized ? PIXEL_PALETTE8 : PIXEL_R5G6B5)),
        palette(256, 35, CPixelFormat(PIXEL_R5G6B5)) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        if (palettized) texture.Row(y)[x] = kIndex;
        else reinterpret_cast<uint16_t*>(texture.Row(y))[x] = static_cast<uint16_t>(kTexel);
        reinterpret_cast<uint16_t*>(dest.Row(y))[x] = static_cast<uint16_t>(kDest);
      }
    }
    uint16_t* entries = static_cast<uint16_t*>(palette.pixels);
    std::memset(entries, 0, 256 * 35 * 2);
    entries[kIndex] = static_cast<uint16_t>(kTexel);
    entries[768 + 256 * kLevel + kIndex] = static_cast<uint16_t>(kLitTexel);
    rasterizer.SetTexture(&texture);
    rasterizer.SetPalette(&palette);
    rasterizer.SetColorKeyIndex(kIndex + 1);
    rasterizer.SetTransparencyColor(0.5f, 0.25f, 0.75f, 0);
  }
  CMemorySurface texture;
  CMemorySurface palette;
};

// Every colour variant of both 16-bit families and both ends of the forms
// draws what its flags name: shading only with RASTER_GOURAUDMONO (the
// "Gouraudmono" in some names notwithstanding), then the flags' operation.
TEST(ColourVariantSpans, EachRowAppliesTheOperationOfItsFlags) {
  const RasterChannels ch = {{0xF800, 0x07E0, 0x1F}, {0xFFFF0000, 0xFFFFF800, 0xFFFFFFE0}, {16, 8, 24}};
  for (bool palettized : {false, true}) {
    for (uint32_t form : {0x8u, 0x20010eu}) {
      for (uint32_t variant : kVariants) {
        const uint32_t flags = form | variant | (palettized ? uint32_t{RASTER_PALETTE} : 0u);
        VariantTarget target(palettized);
        target.rasterizer.SetRenderFlags(flags);
        const RasterRoutineEntry* row = target.rasterizer.Row();
        ASSERT_EQ(row->featureFlags, flags) << std::hex << flags;
        ASSERT_EQ(row->indexMask, 0x601u) << row->name;
        target.Draw({Vertex(0, 0, 0, 0, 0.5f, 0.5f), Vertex(16, 0, 1, 0, 0.5f, 0.5f),
                     Vertex(16, 16, 1, 1, 0.5f, 0.5f), Vertex(0, 16, 0, 1, 0.5f, 0.5f)});
        const bool shaded = (flags & RASTER_GOURAUDMONO) != 0;
        const uint32_t source = !shaded ? kTexel : palettized ? kLitTexel : ShadePixel16(kTexel, kLevel, ch);
        EXPECT_EQ(target.Pixel(8, 8), ApplyVariant(flags, source, kDest, ch)) << row->name;
        const bool writesDepth = (flags & RASTER_ZBUFFER) && !(flags & RASTER_BLENDS);
        EXPECT_EQ(target.Depth(8, 8) != 0, writesDepth) << row->name;
      }
    }
  }
}

// The light tables define palettized shading completely: full intensity
// reads level 31, none level 0, and a level outside 0..31 is clamped
// instead of reading past the tables.
TEST(ColourVariantSpans, PalettizedShadingReadsTheLightTableOfTheClampedLevel) {
  struct Case {
    float intensity;  // in 1/32767 units, as the span receives it
    uint32_t level;
  } cases[] = {{32767, 31}, {0, 0}, {16384, 16}, {40000, 31}, {-500, 0}};
  for (const Case& c : cases) {
    VariantTarget target(true);
    // Light tables filled with their level; beyond them a marker.
    std::vector<uint16_t> entries(256 * 40, 0xDEAD);
    for (uint32_t i = 0; i < 768 + 32 * 256; ++i) entries[i] = static_cast<uint16_t>(i < 768 ? 0x100 : (i - 768) / 256);
    CMemorySurface palette(256, 35, CPixelFormat(PIXEL_R5G6B5), entries.data());
    target.rasterizer.SetPalette(&palette);
    ASSERT_TRUE(target.Use(0x108008, "Texture8LinearGouraudmono1516C"));
    RasterEdge edge{};
    edge.intensity = c.intensity;
    edge.x = 1;
    RasterStateRecord& s = RasterState;
    s.spanEdge = &edge;
    s.dIdx = 0;
    s.dIdxFixed = 0;
    s.dudxFixed = s.dvdxFixed = 0;
    s.destRow = static_cast<uint8_t*>(target.dest.pixels);
    s.spanXStart = 0;
    s.spanXEnd = 1;
    s.spanRoutine();
    EXPECT_EQ(target.Pixel(0, 0), c.level) << c.intensity;
  }
}

TEST(ColourVariantSpans, PaletteIndexKeyAndBlackAddLeaveTheDestination) {
  VariantTarget keyed(true);
  keyed.rasterizer.SetColorKeyIndex(kIndex);
  ASSERT_TRUE(keyed.Use(0x408008, "Texture8LinearOpacity1516C"));
  keyed.Draw({Vertex(0, 0), Vertex(16, 0), Vertex(16, 16), Vertex(0, 16)});
  EXPECT_EQ(keyed.Pixel(3, 3), kDest);

  VariantTarget added(true);
  static_cast<uint16_t*>(added.palette.pixels)[kIndex] = 0;
  ASSERT_TRUE(added.Use(0x2008008, "Texture8LinearAddTransparency1516C"));
  added.Draw({Vertex(0, 0), Vertex(16, 0), Vertex(16, 16), Vertex(0, 16)});
  EXPECT_EQ(added.Pixel(3, 3), kDest);
}

// An untextured face under Gouraud shading has a row of its own: its flat
// colour shaded by the level of the interpolated intensity, as the textured
// rows shade their texels, from dark on the left to lit on the right; no
// depth is tested or written.
TEST(ColourVariantSpans, AnUntexturedGouraudRowShadesItsFlatColour) {
  const RasterChannels ch = {{0xF800, 0x07E0, 0x1F}, {0xFFFF0000, 0xFFFFF800, 0xFFFFFFE0}, {16, 8, 24}};
  RasterTarget target(16, 16);
  const uint32_t white = 0xFFFFFFFF;
  target.rasterizer.SetFlatColor(white);
  ASSERT_TRUE(target.Use(RASTER_GOURAUDMONO, "Gouraudmono1516C"));
  target.Draw({Vertex(0, 0, 0, 0, 1, 0), Vertex(16, 0, 0, 0, 1, 1), Vertex(16, 16, 0, 0, 1, 1),
               Vertex(0, 16, 0, 0, 1, 0)});
  EXPECT_EQ(target.Pixel(0, 8), ShadePixel16(0xFFFF, 0, ch));
  EXPECT_EQ(target.Pixel(8, 8), ShadePixel16(0xFFFF, 16, ch)) << "half way, half lit";
  EXPECT_EQ(target.Pixel(15, 8), ShadePixel16(0xFFFF, 30, ch));
  EXPECT_EQ(target.Depth(8, 8), 0u);
}

}  // namespace
