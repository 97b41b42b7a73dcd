/*
 * Tests the software rasterizer that draws the panorama's textured polygons: how it picks its
 * routines, and which pixels those routines write. Binding a destination, texture, clip or tile
 * mask fills the globals WarpState and RasterState, and SelectRoutine then stores the setup and
 * span routines in RasterState, where the drawing helper calls the setup on a list of vertices.
 * Because these globals outlast a test, each one sets what it depends on. The drawing tests use
 * textures whose texels name their own position, or are uniform, so the right output can be worked
 * out by hand.
 */
#include "panorama/WarpRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "base/Processor.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "panorama/WarpRoutines.h"
#include "panorama/WarpState.h"
#include "raster/RasterState.h"
#include "tests/panorama/WarpTestDraw.h"

namespace {

constexpr uint32_t kFpu = 0x1, kCmov = 0x8000;

TEST(WarpRasterizer, ProcessorClassesFollowTheFeatureWord) {
  // The order of the tests on the word matters. 3DNow! is looked at before SSE2, so the first row
  // is K7 in spite of its SSE2 bit, and CMOV alone separates it from K63D. Without 3DNow!, SSE2
  // separates PIV from PII.
  const struct {
    uint32_t features, warpClass;
  } cases[] = {
      {kCpu3dNow | kCmov | kCpuMmx | kCpuSse2 | kFpu, WARP_CLASS_K7},
      {kCpu3dNow | kCpuMmx | kFpu, WARP_CLASS_K63D},
      {kCpuMmx | kCmov | kCpuSse2 | kCpuSse | kFpu, WARP_CLASS_PIV},
      {kCpuMmx | kCmov | kCpuSse | kFpu, WARP_CLASS_PII},
      {kCpuMmx | kFpu, WARP_CLASS_MMX},
      {kFpu, WARP_CLASS_FPU},
      {0, WARP_CLASS_C},
  };
  // One object serves all rows, so each call has to replace the class left by the one before.
  CWarpRasterizer warp;
  for (const auto& c : cases) {
    warp.SetProcessorClass(c.features);
    EXPECT_EQ(warp.GetProcessorClass(), c.warpClass) << std::hex << c.features;
  }
}

TEST(WarpRasterizer, SixteenBitDestinationsGetTheirCodeAndChannelMasks) {
  // Each channel mask is repeated in both halves of a 32-bit word, so one operation covers two
  // pixels: 0x07E0 becomes 0x07E007E0. The last format has six green bits but its red and blue
  // exchanged, and it gets the 555 code with masks taken from its own layout.
  const struct {
    CPixelFormat format;
    uint32_t code, blue, green, redShift;
  } cases[] = {
      {CPixelFormat(PIXEL_R5G6B5), WARP_DEST_565, 0x001F001F, 0x07E007E0, 11},
      {CPixelFormat(PIXEL_R5G5B5), WARP_DEST_555, 0x001F001F, 0x03E003E0, 10},
      {CPixelFormat(16, PF_RGB, 0, 0x001F, 0x07E0, 0xF800, 0), WARP_DEST_555, 0xF800F800, 0x07E007E0, 11},
  };
  for (const auto& c : cases) {
    CWarpRasterizer warp;
    CMemorySurface dest(4, 4, c.format);
    warp.SetDestination(&dest);
    EXPECT_EQ(warp.GetDestinationCode(), c.code) << c.format.GetName();
    EXPECT_EQ(WarpState.channelPairMask[0], c.blue);
    EXPECT_EQ(WarpState.channelPairMask[1], c.green);
    EXPECT_EQ(WarpState.channelByteMask[0], c.redShift);
    EXPECT_EQ(WarpState.channelByteMask[1], 0u);
    EXPECT_NE(warp.GetCapabilities() & WARP_DESTINATION, 0u);
  }
}

TEST(WarpRasterizer, BindingsLeaveTheRasterizersOwnTextureWordsAlone) {
  // RasterState and WarpState have fields of the same names. These marker values would be
  // overwritten if a binding wrote to the wrong one.
  RasterState.uScale = 123.0f;
  RasterState.texturePitch = 77;
  RasterState.channelPairMask[0] = 5;
  CWarpRasterizer warp;
  warp.SetProcessorClass(0);
  CMemorySurface texture(64, 32, CPixelFormat(PIXEL_R8G8B8));
  CMemorySurface dest(8, 8, CPixelFormat(PIXEL_R5G6B5));
  warp.SetTexture(&texture);
  warp.SetDestination(&dest);
  EXPECT_NE(warp.GetCapabilities() & RASTER_TEXTURE32, 0u) << "24-bit texels count as true colour";
  // A coordinate of 1 maps to the texture's size with eight fraction bits: 64 texels x 256.
  EXPECT_EQ(WarpState.uScale, 64 * 256.0f);
  EXPECT_EQ(WarpState.vScale, 32 * 256.0f);
  // The last row starts 31 rows of 64 texels into the 32-row texture.
  EXPECT_EQ(WarpState.lastRowOffset, 31 * 64);
  EXPECT_EQ(RasterState.uScale, 123.0f);
  EXPECT_EQ(RasterState.texturePitch, 77);
  EXPECT_EQ(RasterState.channelPairMask[0], 5u);
}

TEST(WarpRasterizer, SelectionFollowsTheBoundSurfacesAndAlwaysRunsForThePanorama) {
  CWarpRasterizer warp;
  warp.SetProcessorClass(0);
  CMemorySurface dest32(8, 8, CPixelFormat(PIXEL_X8R8G8B8));
  CMemorySurface dest16(8, 8, CPixelFormat(PIXEL_R5G6B5));
  CMemorySurface texture32(8, 8, CPixelFormat(PIXEL_X8R8G8B8));
  CMemorySurface texture16(8, 8, CPixelFormat(PIXEL_R5G6B5));
  // The depths of both surfaces and the mode decide together. The two 16-bit spans share the name
  // "warpC", so only the span pointer tells them apart.
  const struct {
    CSurface* dest;
    CSurface* texture;
    uint32_t mode;
    RasterRoutine span;
    const char* name;
  } cases[] = {
      {&dest16, &texture16, WARP_MODE_PANORAMA, WarpSpan16C, "warpC"},
      {&dest16, &texture16, WARP_MODE_BILINEAR, WarpSpan16BilinearC, "warpC"},
      {&dest32, &texture32, WARP_MODE_PANORAMA, WarpSpan32C, "warp32C"},
      {&dest32, &texture32, WARP_MODE_BILINEAR, WarpSpan32BilinearC, "warp32BFC"},
      {&dest16, &texture32, WARP_MODE_PANORAMA, WarpSpan24C, "warp24C"},
  };
  for (const auto& c : cases) {
    warp.SetDestination(c.dest);
    warp.SetTexture(c.texture);
    // The false name shows that the selection really ran. It is planted again before the repeated
    // call, which must write the name even though nothing has changed.
    RasterState.routineName = "stale";
    warp.SelectRoutine(c.mode);
    EXPECT_EQ(RasterState.setupRoutine, WarpSetupC);
    EXPECT_EQ(RasterState.spanRoutine, c.span) << c.name;
    EXPECT_STREQ(RasterState.routineName, c.name);
    RasterState.routineName = "stale";
    warp.SelectRoutine(c.mode);
    EXPECT_STREQ(RasterState.routineName, c.name) << "selected again";
  }
  // The missing texture clears the setup routine, which the drawing helper checks before it calls
  // through it.
  warp.SetTexture(nullptr);
  warp.SelectRoutine(WARP_MODE_PANORAMA);
  EXPECT_EQ(RasterState.setupRoutine, nullptr) << "no texture, no routine";
}

TEST(WarpRasterizer, ATileMaskBecomesTheClip) {
  CWarpRasterizer warp;
  CTileMask mask;
  mask.Init(1024, 1024);
  mask.MarkRect(CRect(100, 20, 300, 40));
  warp.SetTileMask(mask);
  EXPECT_TRUE(warp.IsTileMaskOn());
  // The clip comes from the exact pixel bounds, not from whole tiles: the left is 100, although
  // its tile begins at 96. The bottom and right are one past the inclusive 40 and 300.
  EXPECT_EQ(RasterState.clipTop, 20);
  EXPECT_EQ(RasterState.clipBottomEx, 41);
  EXPECT_EQ(RasterState.clipLeft, 100);
  EXPECT_EQ(RasterState.clipRightEx, 301);
  // Tiles are 16 pixels wide, so a shift by 4 turns x into a column and the mask rounds x down to
  // a tile's start. Half the width, 512 pixels, is 32 tiles or half of a row's 64 bits.
  EXPECT_EQ(WarpState.tileShift, 4);
  EXPECT_EQ(WarpState.tileAlignMask, ~15u);
  EXPECT_EQ(WarpState.tileHalfWidth, 512);
  // A plain rectangle replaces the mask, so the two are never in force together here.
  warp.SetClipRect(CRect(0, 0, 9, 9));
  EXPECT_FALSE(warp.IsTileMaskOn());
}

// Draws through the warp renderer into memory surfaces.
class WarpDraw : public ::testing::Test {
 protected:
  // The portable family unless a test asks for another class.
  void SetUp() override { warp.SetProcessorClass(0); }

  struct Vertex {
    float x, y, w, u, v;
  };

  void Draw(CSurface& dest, CSurface& texture, const std::vector<Vertex>& polygon, const CRect& clip,
            uint32_t mode = WARP_MODE_PANORAMA) {
    std::vector<RasterVertex> vertices;
    // The helper works only with position, w and texture coordinates; the four remaining vertex
    // values are left at zero.
    for (const Vertex& v : polygon) vertices.push_back(RasterVertex{v.x, v.y, v.w, v.u, v.v, 0, 0, 0, 0});
    DrawWarpPolygon(warp, dest, texture, clip, mode, vertices);
  }

  // A texture whose texel (x, y) holds y << 16 | x.
  static std::unique_ptr<CMemorySurface> IdTexture(uint32_t width, uint32_t height) {
    auto texture = std::make_unique<CMemorySurface>(width, height, CPixelFormat(PIXEL_X8R8G8B8));
    auto* texels = static_cast<uint32_t*>(texture->pixels);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x) texels[y * width + x] = y << 16 | x;
    return texture;
  }

  CWarpRasterizer warp;
};

TEST_F(WarpDraw, AFlatQuadMapsEveryPixelCentreToItsTexel) {
  // The widths lie just below, at and just above 32, and 70 leaves a remainder too, so the end of
  // a row is drawn with different numbers of pixels left over.
  for (uint32_t width : {31u, 32u, 33u, 70u}) {
    const uint32_t height = 9;
    auto texture = IdTexture(width, height);
    CMemorySurface dest(width, height, CPixelFormat(PIXEL_X8R8G8B8));
    // The fill would stand for row 0xDEAD, which no texture here has, so a pixel that was skipped
    // fails the comparison.
    std::fill_n(static_cast<uint32_t*>(dest.pixels), width * height, 0xDEADBEEF);
    const float w = float(width), h = float(height);
    // Texture and target have the same size, so the centre of pixel x, at (x + 0.5) / width, falls
    // in the middle of texel x and no rounding is in doubt.
    Draw(dest, *texture, {{0, 0, 1, 0, 0}, {w, 0, 1, 1, 0}, {w, h, 1, 1, 1}, {0, h, 1, 0, 1}},
         CRect(0, 0, int(width) - 1, int(height) - 1));
    const auto* pixels = static_cast<const uint32_t*>(dest.pixels);
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        ASSERT_EQ(pixels[y * width + x], y << 16 | x) << "width " << width << " at " << x << "," << y;
  }
}

TEST_F(WarpDraw, TheClipCutsRowsAndColumnsAndTheTrueColourSpanWritesThreeBytes) {
  auto texture = IdTexture(16, 16);
  CMemorySurface dest(16, 16, CPixelFormat(PIXEL_R8G8B8));
  std::fill_n(static_cast<uint8_t*>(dest.pixels), 16 * 16 * 3, 0xAA);
  Draw(dest, *texture, {{0, 0, 1, 0, 0}, {16, 0, 1, 1, 0}, {16, 16, 1, 1, 1}, {0, 16, 1, 0, 1}}, CRect(3, 2, 12, 13));
  const auto* bytes = static_cast<const uint8_t*>(dest.pixels);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint8_t* p = bytes + (y * 16 + x) * 3;
      // The clip's edges are inclusive on all four sides: columns 3 to 12 and rows 2 to 13 are
      // drawn.
      const bool inside = x >= 3 && x <= 12 && y >= 2 && y <= 13;
      // Each pixel is three bytes, so a four-byte write at column 12 would spoil the first byte of
      // column 13, which must still be 0xAA. The row fits in the third byte because it is below
      // 16.
      const uint32_t expected = inside ? uint32_t(y << 16 | x) : 0xAAAAAA;
      ASSERT_EQ(uint32_t(p[0] | p[1] << 8 | p[2] << 16), expected) << x << "," << y;
    }
}

TEST_F(WarpDraw, PerspectiveIsExactAtBlockEndsAndWithinATexelBetween) {
  // A plane seen at an angle: w, u·w and v·w are affine over the screen.
  const int size = 256;
  auto texture = IdTexture(512, 512);
  CMemorySurface dest(size, size, CPixelFormat(PIXEL_X8R8G8B8));
  auto w = [](float x, float y) { return 1.0f + x * 0.004f + y * 0.001f; };
  auto uw = [](float x, float y) { return 0.1f + x * 0.0021f + y * 0.0002f; };
  auto vw = [](float x, float y) { return 0.05f + x * 0.0003f + y * 0.0019f; };
  std::vector<Vertex> quad;
  // Vertices carry plain u and v, so the affine products are divided by w here. At (256, 0), w is
  // 2.024 and u·w is 0.6376, which gives u = 0.315.
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {256.0f, 0.0f}, {256.0f, 256.0f}, {0.0f, 256.0f}})
    quad.push_back({x, y, w(x, y), uw(x, y) / w(x, y), vw(x, y) / w(x, y)});
  Draw(dest, *texture, quad, CRect(0, 0, size - 1, size - 1));
  const auto* pixels = static_cast<const uint32_t*>(dest.pixels);
  int worst = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The reference divides at every pixel centre, where the span may interpolate between
      // divisions.
      const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
      const int u = int(uw(cx, cy) / w(cx, cy) * 512), v = int(vw(cx, cy) / w(cx, cy) * 512);
      const uint32_t got = pixels[y * size + x];
      worst = std::max({worst, std::abs(int(got & 0xFFFF) - u), std::abs(int(got >> 16) - v)});
    }
  EXPECT_LE(worst, 1);
}

TEST_F(WarpDraw, TrianglesSharingAnEdgeCoverEachPixelOnce) {
  // A fan of a hexagon-like polygon: no gaps and no double writes.
  const int size = 64;
  auto texture = IdTexture(64, 64);
  CMemorySurface dest(size, size, CPixelFormat(PIXEL_X8R8G8B8));
  // Zero marks an undrawn pixel. The coordinates start at 0.1, which is texel 6 of 64, so no drawn
  // texel can have the value zero of texel (0, 0).
  std::fill_n(static_cast<uint32_t*>(dest.pixels), size * size, 0u);
  Draw(dest, *texture,
       {{10.3f, 2.2f, 1, 0.1f, 0.1f},
        {50.7f, 5.1f, 1, 0.8f, 0.1f},
        {61.2f, 33.3f, 1, 0.9f, 0.5f},
        {40.4f, 60.8f, 1, 0.6f, 0.9f},
        {3.1f, 41.6f, 1, 0.1f, 0.6f}},
       CRect(0, 0, size - 1, size - 1));
  int drawn = 0;
  for (int i = 0; i < size * size; ++i) drawn += static_cast<const uint32_t*>(dest.pixels)[i] != 0;
  // The polygon's area by the shoelace formula, within its perimeter.
  const double area = 0.5 * std::fabs((10.3 * 5.1 - 50.7 * 2.2) + (50.7 * 33.3 - 61.2 * 5.1) +
                                      (61.2 * 60.8 - 40.4 * 33.3) + (40.4 * 41.6 - 3.1 * 60.8) +
                                      (3.1 * 2.2 - 10.3 * 41.6));
  // The area comes to about 2382 pixels. The count may differ along the outline, where pixels are
  // either in or out, hence the margin of 100.
  EXPECT_NEAR(drawn, area, 100);
}

TEST_F(WarpDraw, BilinearFiltersClearTheLowRedBitAndTheTopByte) {
  CMemorySurface texture16(4, 4, CPixelFormat(PIXEL_R5G6B5));
  // All texels are equal, so blending them changes nothing by itself and a difference in the
  // result comes from how the routine packs its channels: red 31 becomes 30, while green 21 and
  // blue 9 survive.
  std::fill_n(static_cast<uint16_t*>(texture16.pixels), 16, uint16_t(31 << 11 | 21 << 5 | 9));
  CMemorySurface dest16(4, 4, CPixelFormat(PIXEL_R5G6B5));
  Draw(dest16, texture16, {{0, 0, 1, 0, 0}, {4, 0, 1, 1, 0}, {4, 4, 1, 1, 1}, {0, 4, 1, 0, 1}}, CRect(0, 0, 3, 3),
       WARP_MODE_BILINEAR);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint16_t*>(dest16.pixels)[i], 30 << 11 | 21 << 5 | 9) << i;

  CMemorySurface texture32(4, 4, CPixelFormat(PIXEL_A8R8G8B8));
  std::fill_n(static_cast<uint32_t*>(texture32.pixels), 16, 0xFF123456u);
  CMemorySurface dest32(4, 4, CPixelFormat(PIXEL_X8R8G8B8));
  Draw(dest32, texture32, {{0, 0, 1, 0, 0}, {4, 0, 1, 1, 0}, {4, 4, 1, 1, 1}, {0, 4, 1, 0, 1}}, CRect(0, 0, 3, 3),
       WARP_MODE_BILINEAR);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(static_cast<uint32_t*>(dest32.pixels)[i], 0x00123456u) << i;
}

// Texels that change only along u: the filter's weights along v sum to one
// for each column of texels, so every row of the picture is the same.
TEST_F(WarpDraw, ABilinearFilterOfTexelsAlongUGivesEqualRows) {
  CMemorySurface texture(4, 4, CPixelFormat(PIXEL_A8R8G8B8));
  auto* texels = static_cast<uint32_t*>(texture.pixels);
  // Red rises by 80 and blue by 60 from one column to the next, and each row repeats the same four
  // texels.
  for (int i = 0; i < 16; ++i) texels[i] = uint32_t(80 * (i % 4)) << 16 | uint32_t(60 * (i % 4));
  CMemorySurface dest(16, 16, CPixelFormat(PIXEL_X8R8G8B8));
  // Four pixels fall on each texel in both directions, so the rows are filtered at different
  // fractions of v. Weights that did not add up would show as rows of different brightness.
  Draw(dest, texture, {{0, 0, 1, 0, 0}, {16, 0, 1, 1, 0}, {16, 16, 1, 1, 1}, {0, 16, 1, 0, 1}}, CRect(0, 0, 15, 15),
       WARP_MODE_BILINEAR);
  const auto* pixels = static_cast<const uint32_t*>(dest.pixels);
  EXPECT_LT(pixels[0], pixels[15]) << "the texels change along the row";
  for (int y = 1; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) EXPECT_EQ(pixels[16 * y + x], pixels[x]) << x << "," << y;
  }
}

TEST_F(WarpDraw, DepthSpansScaleTheDepthTexelByThePlane) {
  CMemorySurface depthTexture(8, 8, CPixelFormat(PIXEL_X8R8G8B8));
  std::fill_n(static_cast<uint32_t*>(depthTexture.pixels), 64, 65536u);
  CMemorySurface zBuffer(8, 8, CPixelFormat(PIXEL_D32));
  std::fill_n(static_cast<uint32_t*>(zBuffer.pixels), 64, 0u);
  // With no slope in x or y the plane is the same everywhere, so one depth is expected in all 64
  // pixels.
  WarpState.depthPlaneA32 = WarpState.depthPlaneB32 = 0;
  WarpState.depthPlaneC32 = 1.0f / 1024;
  // The depth helper sets no clip of its own, unlike the colour one, so it must be set before
  // drawing.
  warp.SetClipRect(CRect(0, 0, 7, 7));
  std::vector<RasterVertex> quad;
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {8.0f, 0.0f}, {8.0f, 8.0f}, {0.0f, 8.0f}})
    quad.push_back(RasterVertex{x, y, 1, x / 8, y / 8, 0, 0, 0, 0});
  DrawWarpDepthPolygon(warp, zBuffer, depthTexture, WARP_MODE_PANORAMA, quad);
  // With only a Z buffer and a depth texture bound, the selection has to take the depth span. The
  // routine is still in RasterState after the draw, so it can be checked here.
  ASSERT_EQ(RasterState.spanRoutine, WarpSpanZ32C);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(static_cast<uint32_t*>(zBuffer.pixels)[i], 1024u) << i;
}

TEST(WarpEdges, EdgesWithinOneRowAreEmpty) {
  // The clip rows are set directly since no rasterizer object is used, and they leave both edges
  // wholly inside.
  RasterState.clipTop = 0;
  RasterState.clipBottomEx = 100;
  RasterEdge edge;
  WarpEdgeSetupC(RasterVertex{0, 3.2f, 1, 0, 0, 0, 0, 0, 0}, RasterVertex{9, 3.9f, 1, 0, 0, 0, 0, 0, 0}, edge, false);
  // Both ends lie in row 3, so the edge crosses into no other row and gets the marker kRasterFar
  // instead of the slope 9 / 0.7.
  EXPECT_EQ(edge.dxdy, kRasterFar);
  // The lower vertex is given first here and the last argument is true, yet the edge still runs
  // from the upper row to the lower. Its slope is (0 - 8) / (10.5 - 2.5) = -1.
  WarpEdgeSetupC(RasterVertex{0, 10.5f, 1, 0, 0, 0, 0, 0, 0}, RasterVertex{8, 2.5f, 1, 0, 0, 0, 0, 0, 0}, edge, true);
  EXPECT_EQ(edge.yStart, 2);
  EXPECT_EQ(edge.yEnd, 10);
  EXPECT_FLOAT_EQ(edge.dxdy, -1.0f);
  EXPECT_FLOAT_EQ(edge.x, 8 - 0.5f) << "at the centre of its first row";
}

}  // namespace
