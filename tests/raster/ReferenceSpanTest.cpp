/*
 * Draws small quads and triangles into in-memory targets and checks single pixels and depth values
 * afterwards. QuadTarget ties a texture to the rasterizer; a test fills texture, destination and
 * depth, picks a row by its flags and then draws. The row name is asserted before drawing, because
 * pixels from a different row would prove nothing about the named one. The shadow test also writes
 * its inputs straight into the global RasterState.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "raster/ColorOps.h"
#include "tests/raster/RasterTestKit.h"

namespace {

constexpr uint32_t kHalfDepth = 0x40000000;  // z 0.5 in 2^31 units

// A 16 x 16 target, a uniform 16-bit texture, the whole target covered by
// one quad at depth 0.5 and intensity `intensity`.
struct QuadTarget : RasterTarget {
  explicit QuadTarget(int format = PIXEL_R5G6B5, int textureFormat = PIXEL_R5G6B5)
      : RasterTarget(16, 16, format), texture(16, 16, CPixelFormat(textureFormat)) {
    // The texture is handed over before it has texels. Tests fill it afterwards, so they count on
    // texels being read at draw time.
    rasterizer.SetTexture(&texture);
  }
  // Stores the low four, two or one bytes of `texel` to suit the texture's pixel size; a
  // three-byte format would be left unwritten.
  void FillTexture(uint32_t texel) {
    for (uint32_t y = 0; y < 16; ++y) {
      for (uint32_t x = 0; x < 16; ++x) {
        uint8_t* row = texture.Row(static_cast<int>(y));
        if (texture.BytesPerPixel() == 4) reinterpret_cast<uint32_t*>(row)[x] = texel;
        if (texture.BytesPerPixel() == 2) reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(texel);
        if (texture.BytesPerPixel() == 1) row[x] = static_cast<uint8_t>(texel);
      }
    }
  }
  // Writes 16-bit pixels whatever the destination format, so use it only with two-byte
  // destinations.
  void FillDest(uint32_t pixel) {
    for (uint32_t y = 0; y < 16; ++y) {
      for (uint32_t x = 0; x < 16; ++x) reinterpret_cast<uint16_t*>(dest.Row(static_cast<int>(y)))[x] = static_cast<uint16_t>(pixel);
    }
  }
  void FillDepth(uint32_t value) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) Depth(x, y) = value;
    }
  }
  // Texture coordinates run from 0 to 1 over 16 pixels, one texel per pixel, and all corners share
  // the intensity, so nothing varies but the coordinates.
  void DrawQuad(float intensity = 0) {
    Draw({Vertex(0, 0, 0, 0, 0.5f, intensity), Vertex(16, 0, 1, 0, 0.5f, intensity),
          Vertex(16, 16, 1, 1, 0.5f, intensity), Vertex(0, 16, 0, 1, 0.5f, intensity)});
  }
  CMemorySurface texture;
};

// Equal depth passes the textured rows (greater or equal) and fails the flat
// and z-only rows (strictly greater).
TEST(ReferenceSpans, EqualDepthPassesTexturedRowsOnly) {
  struct Case {
    uint32_t flags;
    const char* row;
    bool drawsAtEqualDepth;
  } cases[] = {{0x10e, "Zi32Texture1516Linear1516C", true},
               {0x107, "Zi32FlatC", false},
               {0x106, "Zi32b32C", false}};
  for (const Case& c : cases) {
    // Larger depths are nearer: 0x3fffffff lets the quad through for every row and 0x40000001
    // stops it, so the rows differ only at 0x40000000.
    for (uint32_t stored : {kHalfDepth, kHalfDepth - 1, kHalfDepth + 1}) {
      QuadTarget target;
      target.FillTexture(0x1234);
      target.FillDepth(stored);
      target.rasterizer.SetFlatColor(0xff00ff00);
      ASSERT_TRUE(target.Use(c.flags, c.row));
      target.DrawQuad();
      const bool passes = stored < kHalfDepth || (stored == kHalfDepth && c.drawsAtEqualDepth);
      // The z-only row 0x106 writes no colour, so its pixel stays 0 even when depth passes. Flat
      // green becomes 63 << 5 = 0x07e0.
      const uint32_t colour = c.flags == 0x106 ? 0u : c.flags == 0x107 ? 0x07e0u : 0x1234u;
      EXPECT_EQ(target.Pixel(7, 7), passes ? colour : 0u) << c.row << " " << std::hex << stored;
      EXPECT_EQ(target.Depth(7, 7), passes ? kHalfDepth : stored) << c.row << " " << std::hex << stored;
    }
  }
}

TEST(ReferenceSpans, SixteenBitDepthKeepsTheTopHalfOnlyWhenNearer) {
  QuadTarget target;
  CMemorySurface z16(16, 16, CPixelFormat(PIXEL_Z16));
  std::memset(z16.pixels, 0, 512);
  reinterpret_cast<uint16_t*>(z16.Row(3))[3] = 0x4000;
  reinterpret_cast<uint16_t*>(z16.Row(3))[4] = 0x3fff;
  target.rasterizer.SetZBuffer(&z16);
  target.rasterizer.BeginScene(0);
  ASSERT_TRUE(target.Use(0x806, "Zi32b15C"));
  // Depth 0.75 is 0x60000000 in 2^31 units, and its top half is the 0x6000 expected below.
  target.Draw({Vertex(0, 0, 0, 0, 0.75f), Vertex(16, 0, 0, 0, 0.75f), Vertex(0, 16, 0, 0, 0.75f)});
  EXPECT_EQ(reinterpret_cast<uint16_t*>(z16.Row(0))[0], 0x6000);
  EXPECT_EQ(reinterpret_cast<uint16_t*>(z16.Row(3))[4], 0x6000);
  EXPECT_EQ(target.Pixel(0, 0), 0u);  // no colour
}

TEST(ReferenceSpans, KeyedTexelLeavesPixelAndDepth) {
  QuadTarget target;
  target.FillTexture(0x1234);
  // Red 0x10 >> 3 = 2, green 0x44 >> 2 = 0x11 and blue 0x20 >> 3 = 4 pack to 0x1000 + 0x220 + 4.
  target.rasterizer.SetColorKey(0xff104420);  // 0x1224 in r5g6b5
  ASSERT_TRUE(target.Use(0x40010e, "Zi32Texture1516LinearOpacity1516C"));
  target.DrawQuad();
  EXPECT_EQ(target.Pixel(5, 5), 0x1234u);
  EXPECT_EQ(target.Depth(5, 5), kHalfDepth);
  // Depth goes back to 0 so that the quad passes the depth test again; only the key can then keep
  // pixel and depth at 0.
  target.FillDepth(0);
  target.FillDest(0);
  target.FillTexture(0x1224);
  target.DrawQuad();
  EXPECT_EQ(target.Pixel(5, 5), 0u);
  EXPECT_EQ(target.Depth(5, 5), 0u);
}

TEST(ReferenceSpans, BlendRowsTestDepthButNeverWriteIt) {
  QuadTarget target;
  target.FillTexture(0x0001);
  target.FillDest(0x0002);
  // The value also pins an unsigned comparison: read as signed it would be -1, farther than the
  // quad, and the pixel would become 3.
  target.Depth(1, 1) = 0xffffffff;  // nearer than the quad: skipped
  ASSERT_TRUE(target.Use(0x200010e, "Zi32Texture1516LinearAddTransparency1516C"));
  target.DrawQuad();
  EXPECT_EQ(target.Pixel(2, 2), 0x0003u);
  EXPECT_EQ(target.Depth(2, 2), 0u);
  EXPECT_EQ(target.Pixel(1, 1), 0x0002u);
}

// Plain copies keep bit 15 of an "r5g5b5" texel; colour operations build
// their result from the channels and clear it.
TEST(ReferenceSpans, OnlyCopiesKeepTheTopBitOf555Texels) {
  // The destination starts at 0, so the adding row's sum is the texel itself, 0x8001, less bit 15.
  for (auto [flags, row, expected] : {std::tuple{0x8u, "Texture1516Linear1516C", 0x8001u},
                                      std::tuple{0x2000008u, "Texture1516LinearAddTransparency1516C", 0x0001u}}) {
    QuadTarget target(PIXEL_R5G5B5, PIXEL_R5G5B5);
    target.FillTexture(0x8001);
    ASSERT_TRUE(target.Use(flags, row));
    target.DrawQuad();
    EXPECT_EQ(target.Pixel(4, 4), expected) << row;
  }
}

TEST(ReferenceSpans, ShadedThirtyTwoBitTexelKeeps31ThirtySecondsAndDropsTheTopByte) {
  // 255 * 31 / 32 is about 247, or 0xf7. Intensity 2 must give the same result as 1, not overflow
  // the channels.
  for (auto [intensity, expected] : {std::pair{1.0f, 0x00f7f7f7u}, std::pair{2.0f, 0x00f7f7f7u}, std::pair{0.0f, 0u}}) {
    QuadTarget target(PIXEL_A8R8G8B8, PIXEL_A8R8G8B8);
    target.FillTexture(0xffffffff);
    ASSERT_TRUE(target.Use(0x104008, "Texture32LinearGouraudmono32C"));
    target.DrawQuad(intensity);
    EXPECT_EQ(target.Pixel(9, 9), expected) << intensity;
  }
}

TEST(ReferenceSpans, TwentyFourBitDestinationGetsThreeBytesPerPixel) {
  QuadTarget target(PIXEL_R8G8B8, PIXEL_A8R8G8B8);
  std::memset(target.dest.pixels, 0xCD, static_cast<size_t>(target.dest.RowBytes()) * 16);
  target.FillTexture(0xAA123456);
  ASSERT_TRUE(target.Use(0x4008, "Texture32Linear24C"));
  // The quad ends at column 4. A four-byte store at pixel 3 would spill into the first byte of
  // pixel 4, which must keep its 0xCD fill.
  target.Draw({Vertex(0, 0), Vertex(4, 0), Vertex(4, 16), Vertex(0, 16)});
  EXPECT_EQ(target.Pixel(3, 6), 0x123456u);
  EXPECT_EQ(target.Pixel(4, 6), 0xCDCDCDu);
}

TEST(ReferenceSpans, FlatRowFillsWithTheConvertedColour) {
  QuadTarget target;
  target.rasterizer.SetFlatColor(0xffff0000);
  ASSERT_TRUE(target.Use(0x1, "FlatC"));
  target.DrawQuad();
  EXPECT_EQ(target.Pixel(0, 0), 0xf800u);
  EXPECT_EQ(target.Pixel(15, 15), 0xf800u);
}

// Light reaches the shadow span through a matrix that maps pixel (x, y) at
// stored depth 2^31 (w = 1) to light texel (x, y).
TEST(ReferenceSpans, ShadowDarkensOnlyWhereTheDepthTexelIsSet) {
  QuadTarget target(PIXEL_A4R4G4B4, PIXEL_Z16);
  target.FillTexture(0);
  reinterpret_cast<uint16_t*>(target.texture.Row(6))[6] = 100;
  target.FillDepth(0x80000000);
  RasterStateRecord& s = RasterState;
  std::memset(s.shadowMatrix, 0, sizeof s.shadowMatrix);
  // The first index picks the input (0 is y, 1 is x, 3 the constant), the second the output (0 is
  // q, 2 is s, 3 is t). Pixel (6, 6) thus gives q = 1, s = 6, t = 6.
  s.shadowMatrix[3][0] = 1;  // q = 1
  s.shadowMatrix[1][2] = 1;  // s = x
  s.shadowMatrix[0][3] = 1;  // t = y
  s.shadowMinS = s.shadowMinT = -1;
  s.shadowMaxS = s.shadowMaxT = 16;
  s.shadowOffsetS = s.shadowOffsetT = 0.5f;
  s.shadowBias = -40000;
  target.rasterizer.SetFlatColor(0xff000000);
  target.rasterizer.SetRenderFlags(0x10117);
  ASSERT_STREQ(RasterState.routineName, "ShadowFlatC");
  target.FillDest(0x1111);
  target.DrawQuad();
  // Opaque black is 0xf000 in four-bit channels. The two neighbours, one column left and one row
  // down, catch a lookup that is off by one on either axis.
  EXPECT_EQ(target.Pixel(6, 6), 0xf000u);
  EXPECT_EQ(target.Pixel(5, 6), 0x1111u);
  EXPECT_EQ(target.Pixel(6, 7), 0x1111u);
}

}  // namespace
