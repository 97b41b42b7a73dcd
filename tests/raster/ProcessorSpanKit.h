/*
 * Runs a single span routine from the table on an 80-pixel scanline of noise and recomputes the
 * result pixel by pixel in plain C++. CheckSpanAgainstModel builds a SpanBench, fills the global
 * RasterState by hand where a drawn polygon's set-up would do it, copies the scanline, calls the
 * span and then compares colour and depth column by column. The Model parameter supplies
 * coordinates, light level and depth, and ModelBlend16 supplies the 16-bit blending. RasterState
 * holds pointers into the bench, so the bench has to outlive the span call.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "raster/RasterMmx.h"
#include "raster/RasterRoutineTable.h"
#include "tests/raster/RasterTestKit.h"

// What the tests of the processor families share: one scanline of noise to
// draw into, and the check of a span against a family's per-pixel model.
// A model gives the texel coordinates, light level and depth of pixel k of
// a span from the formulas of its family; the colour operations it checks
// are the ones the processor families share.

inline constexpr int kWidth = 80;
// 35 rows of 256 two-byte entries: 35 x 512 = 17920. Shaded lookups start at byte 1536 + 512 x
// level, so level 31 uses the last row, and level 32 would already read texels.
inline constexpr ptrdiff_t kPaletteBytes = 17920;

// Name and class bit must both match. ADD_FAILURE does not stop the test, so row 0 is returned to
// give the caller a valid reference.
inline const RasterRoutineEntry& RowNamed(const char* name, uint32_t classBit) {
  for (const RasterRoutineEntry& row : RasterRoutineTable) {
    if (std::strcmp(row.name, name) == 0 && (row.indexMask & classBit)) return row;
  }
  ADD_FAILURE() << name;
  return RasterRoutineTable[0];
}

// A 16 x 16 texture of any texel size with its palette block in front, a
// destination and a z surface of one scanline, all filled with noise.
struct SpanBench {
  explicit SpanBench(int destFormat = PIXEL_R5G6B5)
      : block(kPaletteBytes + 16 * 16 * 4),
        target(kWidth, 1, destFormat),
        palette(256, 35, CPixelFormat(destFormat), block.data()) {
    // The fixed seed gives the same noise on each run, so a failing column can be reproduced.
    std::mt19937 random(30);
    for (uint8_t& b : block) b = static_cast<uint8_t>(random());
    for (uint32_t x = 0; x < kWidth; ++x) {
      const uint32_t noise = random();
      std::memcpy(target.dest.Row(0) + x * target.dest.BytesPerPixel(), &noise, target.dest.BytesPerPixel());
      // Depths lie in 0x40000000 to 0x7fffffff. The affine start depth of 1.5e9 falls inside that
      // range, so the z test can go either way from pixel to pixel.
      target.Depth(static_cast<int>(x), 0) = 0x40000000 + (random() & 0x3fffffff);
    }
  }

  // Binds the texture of the row's texel size and the span's inputs.
  void Bind(uint32_t flags, int texelFormat) {
    texture.Attach(16, 16, CPixelFormat(texelFormat), block.data() + kPaletteBytes);
    target.rasterizer.SetTexture(&texture);
    target.rasterizer.SetPalette(&palette);
    target.rasterizer.SetTransparencyColor(0.5f, 0.75f, 0.3125f, 0);
    RasterStateRecord& s = RasterState;
    // The key is copied from texel 5, so it is a value the texture really contains; a free choice
    // might match no texel. It is read through texture.pixels, hence after Attach.
    s.colorKeyValue = (flags & RASTER_PALETTE)     ? block[kPaletteBytes + 5]
                      : (flags & RASTER_TEXTURE32) ? reinterpret_cast<uint32_t*>(texture.pixels)[5]
                                                   : reinterpret_cast<uint16_t*>(texture.pixels)[5];
    s.destRow = target.dest.Row(0);
    s.zRow = reinterpret_cast<uint8_t*>(&target.Depth(0, 0));
    s.spanEdge = &edge;
  }

  // Must stay ahead of palette, whose initializer takes block.data(). Resizing it later would
  // leave palette and texture pointing at freed memory.
  std::vector<uint8_t> block;
  RasterTarget target;
  CMemorySurface palette;
  CMemorySurface texture;
  RasterEdge edge{};
};

// Channels of a 16-bit pixel: red, green, blue and their widths.
struct Channels16 {
  bool is565;
  // Green starts at bit 5 in both layouts; its sixth bit in 5-6-5 moves red from bit 10 to bit 11.
  int shift(int c) const { return c == 0 ? (is565 ? 11 : 10) : c == 1 ? 5 : 0; }
  int top(int c) const { return c == 1 && is565 ? 63 : 31; }
  int get(uint32_t p, int c) const { return static_cast<int>(p >> shift(c)) & top(c); }
};

inline uint32_t ModelBlend16(uint32_t flags, uint32_t s, uint32_t d, bool is565) {
  const Channels16 ch{is565};
  // Must agree with the factors SpanBench::Bind passes to SetTransparencyColor.
  const int factor[3] = {16, 24, 10};  // 0.5, 0.75, 0.3125 x 32
  const uint32_t blend = flags & RASTER_BLENDS;
  if (!blend) return s;
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const int sc = ch.get(s, c), dc = ch.get(d, c), top = ch.top(c), f = factor[c];
    // Weights are doubled, with different rounding: green truncates once, red and blue truncate
    // before doubling and so come out even. Blue 31 with factor 10 gives 2 x (310 / 32) = 18,
    // where green's formula would give 19.
    const int w = c == 1 ? sc * f / 16 : 2 * (sc * f / 32);
    // Needed by the subtracting modes. Green 63 with factor 24 weighs 94; without the clamp, 94 -
    // 10 = 84 would overflow the six-bit field.
    const int wc = std::min(top, w);
    int r = 0;
    switch (blend) {
      case RASTER_ADD:
        r = std::min(top, sc + dc);
        break;
      case RASTER_SRCSUBDEST:
        r = std::max(0, sc - dc);
        break;
      case RASTER_DESTSUBSRC:
        r = std::max(0, dc - sc);
        break;
      case RASTER_VAR:
        r = (32 * dc + (sc - dc) * f) >> 5;
        break;
      case RASTER_VAR | RASTER_ADD:
        r = std::min(top, dc + w);
        break;
      case RASTER_VAR | RASTER_SRCSUBDEST:
        r = std::max(0, wc - dc);
        break;
      case RASTER_VAR | RASTER_DESTSUBSRC:
        r = std::max(0, dc - wc);
        break;
    }
    out |= static_cast<uint32_t>(r) << ch.shift(c);
  }
  return out;
}

// The span covers columns first to first + n - 1, which must stay within kWidth.
struct SpanCase {
  const char* row;
  uint32_t classBit;
  int destFormat;
  int first, n;
  float intensity = 20000.0f;  // the light at the left edge, 32767 = full
};

// Runs the named row's span over one segment and checks every pixel (and
// depth) against the family's model, in the rounding the family draws in.
template <class Model>
void CheckSpanAgainstModel(const SpanCase& c) {
  SpanBench bench(c.destFormat);
  const RasterRoutineEntry& row = RowNamed(c.row, c.classBit);
  const uint32_t flags = row.featureFlags & ~RASTER_LINEAR_TWIN;
  const bool texel32 = flags & RASTER_TEXTURE32;
  // Direct 16-bit texels use the destination's own format, because the model combines their fields
  // without converting them.
  bench.Bind(flags, texel32 ? PIXEL_A8R8G8B8 : (flags & RASTER_PALETTE) ? PIXEL_PALETTE8 : c.destFormat);
  RasterStateRecord& s = RasterState;
  const bool perspective = flags & RASTER_PERSPECTIVE;
  bench.edge.x = c.first + 0.3f;
  // For perspective rows depth is also the divisor: u and v carry the same factor 0.75, so
  // dividing returns the affine start values. After 80 steps of -0.004 it is still 0.43, so it
  // never reaches zero.
  bench.edge.depth = perspective ? 0.75f : 1.5e9f;
  bench.edge.u = 5.3e6f * (perspective ? 0.75f : 1.0f);
  bench.edge.v = -2.1e6f * (perspective ? 0.75f : 1.0f);
  bench.edge.intensity = c.intensity;
  s.dzdx = perspective ? -0.004f : -2.5e6f;
  s.dudx = perspective ? 410000.0f : 310000.7f;
  s.dvdx = perspective ? 123000.0f : 190000.3f;
  s.dIdx = 311.7f;
  s.dzdx32 = 32 * s.dzdx, s.dudx32 = 32 * s.dudx, s.dvdx32 = 32 * s.dvdx;
  // The fraction is dropped before the shift: 310000.7 becomes 310000 x 64 = 19840000.
  s.dudxFixed = static_cast<int32_t>(raster_mmx::TruncU32(s.dudx) << 6);
  s.dvdxFixed = static_cast<int32_t>(raster_mmx::TruncU32(s.dvdx) << 6);
  s.dIdxFixed = 311;
  s.dzdxFixed = perspective ? raster_mmx::Trunc32(static_cast<double>(s.dzdx) * 2147483648.0) : -2500000;
  s.spanXStart = c.first;
  s.spanXEnd = c.first + c.n;

  std::vector<uint8_t> destBefore(bench.target.dest.RowBytes());
  std::memcpy(destBefore.data(), bench.target.dest.Row(0), destBefore.size());
  std::vector<uint32_t> zBefore(kWidth);
  for (int x = 0; x < kWidth; ++x) zBefore[x] = bench.target.Depth(x, 0);
  {
    // The inner block ends this object before a second one is created for the model's own
    // arithmetic.
    [[maybe_unused]] typename Model::Rounding rounding;  // as the set-up leaves it for its spans
    row.span();
  }
  [[maybe_unused]] typename Model::Rounding rounding;
  const Model model{flags, c.first, c.n, bench};
  const int bytes = bench.target.dest.BytesPerPixel();
  // Visits columns outside the span too; they must keep their old contents, which catches stray
  // writes.
  for (int x = 0; x < kWidth; ++x) {
    const int k = x - c.first;
    uint32_t expected = 0, expectedZ = zBefore[x];
    std::memcpy(&expected, destBefore.data() + x * bytes, bytes);
    if (k >= 0 && k < c.n && (!(flags & RASTER_ZBUFFER) || model.Depth(k) >= zBefore[x])) {
      uint32_t u, v;
      model.Coordinates(k, u, v);
      // For 16 x 16 texels the top four bits come from v and the next four from u, giving row x 16
      // + column.
      const uint32_t index = ((u & s.texelUMask[0]) | (v & s.texelVMask[0])) >> s.texelShift;
      const uint8_t* texels = bench.block.data() + kPaletteBytes;
      uint32_t t = 0;
      std::memcpy(&t,
                  texels + index * (texel32                    ? 4
                                    : (flags & RASTER_PALETTE) ? 1
                                                               : 2),
                  texel32                    ? 4
                  : (flags & RASTER_PALETTE) ? 1
                                             : 2);
      // A texel equal to the key leaves both colour and depth as they were.
      if (!((flags & RASTER_OPACITY) && t == s.colorKeyValue)) {
        const uint32_t level = model.Level(k);
        const bool shade = flags & RASTER_GOURAUDMONO;
        uint32_t colour = t;
        if (texel32) {
          if (shade) {
            colour = 0;
            for (int b = 0; b < 4; ++b) colour |= ((t >> 8 * b & 0xff) * level / 32) << 8 * b;
          }
          if (bytes == 3) colour &= 0xffffff;
        } else if (flags & RASTER_PALETTE) {
          uint16_t entry;
          std::memcpy(&entry, bench.block.data() + (shade ? 1536 + 512 * level : 0) + 2 * t, 2);
          colour = ModelBlend16(flags, entry, expected, c.destFormat == PIXEL_R5G6B5);
        } else {
          const Channels16 ch{c.destFormat == PIXEL_R5G6B5};
          uint32_t lit = t;
          if (shade) {
            lit = 0;
            for (int ci = 0; ci < 3; ++ci) lit |= static_cast<uint32_t>(ch.get(t, ci) * level / 32) << ch.shift(ci);
          }
          colour = ModelBlend16(flags, lit, expected, ch.is565);
        }
        expected = colour;
        // Blended pixels are depth-tested but do not store their depth.
        if ((flags & RASTER_ZBUFFER) && !(flags & RASTER_BLENDS)) expectedZ = model.Depth(k);
      }
    }
    uint32_t actual = 0;
    std::memcpy(&actual, bench.target.dest.Row(0) + x * bytes, bytes);
    // ASSERT_EQ returns from this function, so only the first wrong column is reported.
    ASSERT_EQ(actual, expected) << c.row << " n=" << c.n << " column " << x;
    ASSERT_EQ(bench.target.Depth(x, 0), expectedZ) << c.row << " n=" << c.n << " column " << x;
  }
}
