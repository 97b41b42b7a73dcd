#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/raster/RasterTestKit.h"

namespace {

enum class Texels { Sixteen, Palettized, ThirtyTwo };

// A 2^n-square texture whose texels carry their own row and column.
struct CoordinateTexture {
  CoordinateTexture(Texels kind, uint32_t size)
      : surface(size, size, CPixelFormat(kind == Texels::Sixteen      ? PIXEL_R5G6B5
                                         : kind == Texels::Palettized ? PIXEL_PALETTE8
                                                                      : PIXEL_A8R8G8B8)),
        palette(256, 35, CPixelFormat(PIXEL_R5G6B5)) {
    for (uint32_t r = 0; r < size; ++r) {
      for (uint32_t c = 0; c < size; ++c) {
        uint8_t* row = surface.Row(static_cast<int>(r));
        switch (kind) {
          case Texels::Sixteen: reinterpret_cast<uint16_t*>(row)[c] = static_cast<uint16_t>(Expected(r, c)); break;
          case Texels::Palettized: row[c] = static_cast<uint8_t>(r * 16 + c); break;
          case Texels::ThirtyTwo: reinterpret_cast<uint32_t*>(row)[c] = 0xAB000000 | Expected(r, c); break;
        }
      }
    }
    // The palette maps index i to 0x4000 + i; the light tables are not read.
    uint16_t* entries = static_cast<uint16_t*>(palette.pixels);
    for (uint32_t i = 0; i < 256 * 35; ++i) entries[i] = static_cast<uint16_t>(0x4000 + (i & 0xff));
  }
  static uint32_t Expected(uint32_t r, uint32_t c) { return r << 8 | c; }
  static uint32_t ExpectedPalettized(uint32_t r, uint32_t c) { return 0x4000 + r * 16 + c; }

  CMemorySurface surface;
  CMemorySurface palette;
};

struct FamilyCase {
  uint32_t flags;
  const char* row;
  Texels texels;
  int destFormat;
};

const FamilyCase kFamilies[] = {
    {0x8, "Texture1516Linear1516C", Texels::Sixteen, PIXEL_R5G6B5},
    {0x20000a, "Texture1516FastPerspective1516C", Texels::Sixteen, PIXEL_R5G6B5},
    {0x10e, "Zi32Texture1516Linear1516C", Texels::Sixteen, PIXEL_R5G5B5},
    {0x20010e, "Zi32Texture1516FastPerspective1516C", Texels::Sixteen, PIXEL_R5G5B5},
    {0x8008, "Texture8Linear1516C", Texels::Palettized, PIXEL_R5G6B5},
    {0x20800a, "Texture8FastPerspective1516C", Texels::Palettized, PIXEL_R5G6B5},
    {0x810e, "Zi32Texture8Linear1516C", Texels::Palettized, PIXEL_R5G6B5},
    {0x20810e, "Zi32Texture8FastPerspective1516C", Texels::Palettized, PIXEL_R5G6B5},
    {0x4008, "Texture32Linear32C", Texels::ThirtyTwo, PIXEL_A8R8G8B8},
    {0x20400a, "Texture32FastPerspective32C", Texels::ThirtyTwo, PIXEL_A8R8G8B8},
    {0x410e, "Zi32Texture32Linear24C", Texels::ThirtyTwo, PIXEL_R8G8B8},
    {0x20410e, "Zi32Texture32FastPerspective24C", Texels::ThirtyTwo, PIXEL_R8G8B8},
};

uint32_t ExpectedPixel(const FamilyCase& c, uint32_t r, uint32_t col) {
  if (c.texels == Texels::Palettized) return CoordinateTexture::ExpectedPalettized(r, col);
  return CoordinateTexture::Expected(r, col) | (c.destFormat == PIXEL_A8R8G8B8 ? 0xAB000000 : 0);
}

// u = x / 16 and v = y / 16 put every pixel centre in the middle of the
// texel of the same column and row, for every family and mapping.
TEST(TexelSpans, EveryPixelSamplesTheTexelOfItsOwnCoordinates) {
  for (const FamilyCase& c : kFamilies) {
    RasterTarget target(16, 16, c.destFormat);
    CoordinateTexture texture(c.texels, 16);
    target.rasterizer.SetTexture(&texture.surface);
    target.rasterizer.SetPalette(&texture.palette);
    ASSERT_TRUE(target.Use(c.flags, c.row)) << c.row << " got " << RasterState.routineName;
    target.Draw({Vertex(0, 0, 0, 0, 0.5f), Vertex(16, 0, 1, 0, 0.5f), Vertex(16, 16, 1, 1, 0.5f),
                 Vertex(0, 16, 0, 1, 0.5f)});
    for (uint32_t y = 0; y < 16; ++y) {
      for (uint32_t x = 0; x < 16; ++x) {
        ASSERT_EQ(target.Pixel(x, y), ExpectedPixel(c, y, x)) << c.row << " at " << x << "," << y;
      }
    }
  }
}

// Coordinates outside 0..1 repeat the texture: past the last column comes
// column 0, a negative coordinate reads the last columns and rows.
TEST(TexelSpans, CoordinatesWrapInBothDirections) {
  RasterTarget target(16, 16);
  CoordinateTexture texture(Texels::Sixteen, 8);
  target.rasterizer.SetTexture(&texture.surface);
  ASSERT_TRUE(target.Use(0x8, "Texture1516Linear1516C"));
  target.Draw({Vertex(0, 0, -1, -1), Vertex(16, 0, 1, -1), Vertex(16, 16, 1, 1), Vertex(0, 16, -1, 1)});
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 16; ++x) ASSERT_EQ(target.Pixel(x, y), CoordinateTexture::Expected(y % 8, x % 8));
  }
}

// A texture whose sizes are not powers of two is not one the spans map
// correctly, but they never read past its texels.
TEST(TexelSpans, TextureOfOtherSizesIsNeverReadPastItsEnd) {
  RasterTarget target(16, 16);
  std::vector<uint16_t> texels(24 * 24, 1);
  texels.resize(64 * 64, 0xDEAD);  // what lies beyond the texture
  CMemorySurface texture(24, 24, CPixelFormat(PIXEL_R5G6B5), texels.data());
  target.rasterizer.SetTexture(&texture);
  ASSERT_TRUE(target.Use(0x8, "Texture1516Linear1516C"));
  target.Draw({Vertex(0, 0, -1, -1), Vertex(16, 0, 1, -1), Vertex(16, 16, 1, 1), Vertex(0, 16, -1, 1)});
  for (uint32_t y = 0; y < 16; ++y) {
    for (uint32_t x = 0; x < 16; ++x) ASSERT_EQ(target.Pixel(x, y), 1u) << x << "," << y;
  }
}

// The packed address of a 256 x 256 texture: row in the top byte of V,
// column above U's 16 fraction bits.
TEST(TexelSpans, PackedAddressReadsRowThreeColumnFive) {
  RasterTarget target(4, 1);
  CMemorySurface texture(256, 256, CPixelFormat(PIXEL_R5G6B5));
  reinterpret_cast<uint16_t*>(texture.Row(3))[5] = 0x0305;
  target.rasterizer.SetTexture(&texture);
  ASSERT_TRUE(target.Use(0x8, "Texture1516Linear1516C"));
  RasterEdge edge{};
  edge.x = 1;
  edge.u = 5632;                    // U = 5632 << 6 = 0x00058000
  edge.v = 0x03000000 >> 6;         // V = 0x03000000
  RasterStateRecord& s = RasterState;
  s.spanEdge = &edge;
  s.dudx = s.dvdx = 0;
  s.dudxFixed = s.dvdxFixed = 0;
  s.destRow = static_cast<uint8_t*>(target.dest.pixels);
  s.spanXStart = 0;
  s.spanXEnd = 1;
  s.spanRoutine();
  EXPECT_EQ(target.Pixel(0, 0), 0x0305u);
}

// Spans driven directly: one scanline of a 64 x 64 coordinate texture.
struct SpanBench {
  explicit SpanBench(uint32_t flags, const char* row) : target(100, 1), texture(Texels::Sixteen, 64) {
    target.rasterizer.SetTexture(&texture.surface);
    EXPECT_TRUE(target.Use(flags, row));
    std::memset(target.dest.pixels, 0xEE, 200);
    RasterStateRecord& s = RasterState;
    s.destRow = static_cast<uint8_t*>(target.dest.pixels);
    s.zRow = static_cast<uint8_t*>(target.z.pixels);
    s.spanEdge = &edge;
  }
  // Texel units of the float coordinates (the set-up's scaled units).
  static constexpr float kColumn = 16384.0f;  // 2^(26 - 6 - 6)
  static constexpr float kRow = 1048576.0f;   // 2^(26 - 6)

  void Run(int start, int length) {
    RasterState.spanXStart = start;
    RasterState.spanXEnd = start + length;
    edge.x = static_cast<float>(start + 1);  // the edge at the first pixel's centre
    RasterState.spanRoutine();
  }
  uint32_t Column(int x) const { return target.Pixel(x, 0) & 0xff; }
  uint32_t Row(int x) const { return target.Pixel(x, 0) >> 8; }

  RasterTarget target;
  CoordinateTexture texture;
  RasterEdge edge{};
};

// Perspective spans run in blocks of 32 and a rest: with constant depth the
// mapping is affine, so every pixel of every length is exact, and nothing
// past the span's end is written.
TEST(TexelSpans, SpanLengthsAroundTheBlockSizeDrawEveryPixelOnce) {
  struct Mapping {
    uint32_t flags;
    const char* row;
  } mappings[] = {{0x8, "Texture1516Linear1516C"}, {0x20000a, "Texture1516FastPerspective1516C"}};
  for (const Mapping& m : mappings) {
    for (int length : {1, 31, 32, 33, 64}) {
      SpanBench bench(m.flags, m.row);
      RasterStateRecord& s = RasterState;
      bench.edge.depth = 1.0f;
      bench.edge.u = 10.5f * SpanBench::kColumn;
      bench.edge.v = 5.5f * SpanBench::kRow;
      s.dzdx = s.dzdx32 = 0;
      s.dudx = SpanBench::kColumn;  // one texel per pixel
      s.dvdx = 0;
      s.dudx32 = 32 * s.dudx;
      s.dvdx32 = 0;
      s.dudxFixed = static_cast<int32_t>(SpanBench::kColumn) << 6;
      s.dvdxFixed = 0;
      bench.Run(3, length);
      EXPECT_EQ(bench.target.Pixel(2, 0), 0xEEEEu) << m.row << " " << length;
      for (int i = 0; i < length; ++i) {
        ASSERT_EQ(bench.Column(3 + i), (10u + i) % 64) << m.row << " length " << length << " pixel " << i;
        ASSERT_EQ(bench.Row(3 + i), 5u);
      }
      EXPECT_EQ(bench.target.Pixel(3 + length, 0), 0xEEEEu) << m.row << " " << length;
    }
  }
}

// With 1/w changing along the span, each block (and the span) starts on the
// exact perspective texel; pixels in between step linearly towards the exact
// texel of the next block's start (or of the span's end), never past it.
TEST(TexelSpans, PerspectiveBlocksStartOnTheExactTexel) {
  for (int length : {1, 31, 32, 33, 64}) {
    SpanBench bench(0x20000a, "Texture1516FastPerspective1516C");
    RasterStateRecord& s = RasterState;
    const double w0 = 1.0, dw = -1.0 / 96.0;           // 1/w from 1 down to 1/3
    const double u0 = 0.3 * 16384, du = 0.2 * 16384;   // u/w in scaled units
    auto exact = [&](int i) { return static_cast<int>((u0 + i * du) / (w0 + i * dw) / 16384.0); };
    bench.edge.depth = static_cast<float>(w0);
    bench.edge.u = static_cast<float>(u0);
    bench.edge.v = 0.5f * SpanBench::kRow;
    s.dzdx = static_cast<float>(dw);
    s.dudx = static_cast<float>(du);
    s.dvdx = 0;
    s.dzdx32 = 32 * s.dzdx;
    s.dudx32 = 32 * s.dudx;
    s.dvdx32 = 0;
    bench.Run(0, length);
    ASSERT_LT(exact(length), 64);  // no wrap in this case
    for (int i = 0; i < length; ++i) {
      const int column = static_cast<int>(bench.Column(i));
      const int blockStart = i - i % 32;
      const int blockEnd = std::min(blockStart + 32, length);
      if (i == blockStart) {
        EXPECT_EQ(column, exact(i)) << "length " << length << " pixel " << i;
      } else {
        EXPECT_GE(column, static_cast<int>(bench.Column(i - 1))) << "length " << length << " pixel " << i;
        EXPECT_LE(column, exact(blockEnd)) << "length " << length << " pixel " << i;
      }
    }
  }
}

}  // namespace
