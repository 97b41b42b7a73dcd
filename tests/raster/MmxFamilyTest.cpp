#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cfenv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster/RasterMmx.h"
#include "raster/RasterRoutineTable.h"
#include "tests/raster/ProcessorSpanKit.h"

namespace {

constexpr uint32_t kPentiumII = 0x808001;
constexpr uint32_t kMmxOnly = 0x800001;
constexpr uint32_t kPentiumIII = 0x2c08001;
constexpr uint32_t kK63D = 0x80808001;  // 3DNow!

// The per-pixel model, written from the formulas of the family: every value
// of a pixel depends on its column only.
struct MmxModel {
  using Rounding = raster_mmx::RoundTowardZero;
  uint32_t flags;
  int first, n;
  const SpanBench& bench;

  bool Has(uint32_t bit) const { return (flags & bit) != 0; }

  double Dx() const { return static_cast<double>(first + 1) - bench.edge.x; }

  // Texel coordinate words of pixel k.
  void Coordinates(int k, uint32_t& u, uint32_t& v) const {
    const RasterStateRecord& s = RasterState;
    const RasterEdge& e = bench.edge;
    const double dx = Dx();
    if (!Has(RASTER_PERSPECTIVE)) {
      u = (raster_mmx::TruncU32(e.u + dx * s.dudx) << 6) + k * static_cast<uint32_t>(s.dudxFixed);
      v = (raster_mmx::TruncU32(e.v + dx * s.dvdx) << 6) + k * static_cast<uint32_t>(s.dvdxFixed);
      return;
    }
    int runs = n / 32, last = n % 32;
    if (last == 0) runs -= 1, last = 32;
    double q = e.depth + dx * s.dzdx, pu = e.u + dx * s.dudx, pv = e.v + dx * s.dvdx;
    const int run = k / 32 < runs ? k / 32 : runs;
    for (int j = 0; j < run; ++j) q += s.dzdx32, pu += s.dudx32, pv += s.dvdx32;
    const uint32_t bu = raster_mmx::TruncU32(pu * (1.0 / q)), bv = raster_mmx::TruncU32(pv * (1.0 / q));
    const uint32_t p = static_cast<uint32_t>(k - 32 * run);
    if (run < runs) {
      const double q1 = q + s.dzdx32;
      const uint32_t nu = raster_mmx::TruncU32((pu + s.dudx32) * (1.0 / q1));
      const uint32_t nv = raster_mmx::TruncU32((pv + s.dvdx32) * (1.0 / q1));
      u = (bu << 6) + p * (((nu >> 5) - (bu >> 5)) << 6);
      v = (bv << 6) + p * (((nv >> 5) - (bv >> 5)) << 6);
      return;
    }
    const double off = last - 1, qe = q + off * s.dzdx;
    const bool viaReciprocal = Has(RASTER_TEXTURE32);
    const double ue = viaReciprocal ? (pu + off * s.dudx) * (1.0 / qe) : (pu + off * s.dudx) / qe;
    const double ve = viaReciprocal ? (pv + off * s.dvdx) * (1.0 / qe) : (pv + off * s.dvdx) / qe;
    const double recip = last > 1 ? static_cast<float>(1.0 / (last - 1)) : 0.0;
    const uint32_t du = raster_mmx::TruncU32((ue - static_cast<float>(pu * (1.0 / q))) * recip) << 6;
    const uint32_t dv = raster_mmx::TruncU32((ve - static_cast<float>(pv * (1.0 / q))) * recip) << 6;
    u = (bu << 6) + p * du;
    v = (bv << 6) + p * dv;
  }

  // The light of pixel k: its lane starts at L0 (even) or L0 + g (odd) and
  // gains 2g per pair, saturating at the signed 16-bit ends.
  uint32_t Level(int k) const {
    const RasterStateRecord& s = RasterState;
    const int32_t l0 = raster_mmx::Trunc32(bench.edge.intensity + Dx() * s.dIdx);
    const int32_t start = static_cast<int16_t>(l0 + (k & 1) * s.dIdxFixed);
    int64_t lane = start + static_cast<int64_t>(k >> 1) * static_cast<int16_t>(2 * s.dIdxFixed);
    lane = lane > 32767 ? 32767 : lane < -32768 ? -32768 : lane;
    return (static_cast<uint16_t>(lane) >> 10) & 31;
  }

  uint32_t Depth(int k) const {
    const RasterStateRecord& s = RasterState;
    const double q = bench.edge.depth + Dx() * s.dzdx;
    const uint32_t z0 = Has(RASTER_PERSPECTIVE)
                            ? raster_mmx::TruncU32(static_cast<double>(static_cast<float>(q)) * 2147483648.0)
                            : raster_mmx::TruncU32(q);
    return z0 + k * static_cast<uint32_t>(s.dzdxFixed);
  }
};

TEST(MmxSpans, EveryPixelMatchesThePerPixelModel) {
  const char* rows[] = {
      "Texture16Linear1516MX",
      "Texture16LinearOpacity1516MX",
      "Texture16LinearGouraudmonoOpacity1516MX",
      "Texture16FastPerspectiveOpacityGouraudmono1516MX",
      "Texture16FastPerspectiveAddVarTransparency1516MX",
      "Texture16LinearSrcSubDestVarTransparency1516MX",
      "Texture16FastPerspectiveDestSubSrcVarTransparency1516MX",
      "Texture16FastPerspectiveVarTransparencyOpacityGourdmon5MX",
      "Texture16LinearAddTransparencyGouraudmono1516MX",
      "Texture8FastPerspective1516MX",
      "Texture8LinearGouraudmonoOpacity1516MX",
      "Texture8FastPerspectiveAddVarTransparency1516MX",
      "Zi32Texture16Linear1516MX",
      "Zi32Texture16FastPerspectiveOpacityGouraudmono1516MX",
      "Zi32Texture16LinearAddTransparency1516MX",
      "Zi32Texture8FastPerspectiveVarTransparencyOpacityGoudm156MX",
      "Zi32Texture8LinearOpacity1516MX",
  };
  for (const char* row : rows) {
    for (int n : {1, 2, 31, 32, 33, 63, 64, 65}) {
      for (int format : {PIXEL_R5G6B5, PIXEL_R5G5B5}) CheckSpanAgainstModel<MmxModel>({row, CLASS_MMX, format, 3, n});
    }
  }
  const char* rows32[] = {"Texture32LinearGouraudmono32AsmPII",
                          "Zi32Texture32FastPerspectiveOpacityGouraudmono32AsmPII",
                          "Texture32FastPerspectiveGouraudmono24AsmPII", "Zi32Texture32LinearOpacity24AsmPII"};
  for (const char* row : rows32) {
    for (int n : {1, 31, 32, 33, 64, 65}) {
      const int format = std::string(row).find("24Asm") != std::string::npos ? PIXEL_R8G8B8 : PIXEL_X8R8G8B8;
      CheckSpanAgainstModel<MmxModel>({row, CLASS_PII, format, 3, n});
    }
  }
}

// Where the family's arithmetic differs from the portable rows by design.
TEST(MmxSpans, DifferFromThePortableRowsWhereTheirArithmeticDoes) {
  RasterChannels ch{{0xf800, 0x07e0, 0x001f}, {}, {16, 16, 16}};
  // Weighted texel at factor 0.5: red and blue move in even steps.
  EXPECT_EQ(raster_mmx::Blend16<0x12000008>(0xffff, 0, ch), 0xf7feu);
  EXPECT_EQ(BlendPixel16<0x12000008>(0xffff, 0, ch), 0xffffu);
  // 32-bit Gouraud scales the top byte too.
  EXPECT_EQ(raster_mmx::ShadeBytes(0xffffffff, 31), 0xf7f7f7f7u);
  EXPECT_EQ(raster_span::ShadePixel32(0xffffffff, 31), 0x00f7f7f7u);
  // A first q of 1.0 or more converts to 0x80000000, not to its low bits.
  EXPECT_EQ(raster_mmx::TruncU32(static_cast<double>(1.5f) * 2147483648.0), 0x80000000u);
  EXPECT_EQ(RasterTrunc(1.5f * 2147483648.0f), 0xc0000000u);
}

// The identical-by-design rows draw what the portable rows draw: a table of
// triangles with exact coordinates, spans of every width from 1 to 64,
// wrapping texture coordinates, keyed texels, light levels and blends.
TEST(MmxRows, IdenticalRowsDrawLikeThePortableRows) {
  const uint32_t rowFlags[] = {0x8,        0x400008,   0x100008,   0x500008, 0x2000008, 0x4000008,
                               0x8000008,  0x10100008, 0x10500008, 0x10e,    0x50010e,  0x200010e,
                               0x1050010e, 0x8008,     0x408008,   0x108008, 0x508008,  0x2008008,
                               0x10508008, 0x810e,     0x50810e,   0x106,    0x806};
  for (uint32_t flags : rowFlags) {
    std::vector<uint32_t> results[2];
    for (int family = 0; family < 2; ++family) {
      SpanBench bench;
      RasterTarget& t = bench.target;
      bench.Bind(flags, (flags & RASTER_PALETTE) ? PIXEL_PALETTE8 : PIXEL_R5G6B5);
      t.rasterizer.SetProcessorClass(family ? kPentiumIII : 0);
      CMemorySurface z16(kWidth, 1, CPixelFormat(PIXEL_Z16), t.z.pixels);
      if (flags & RASTER_Z16) t.rasterizer.SetZBuffer(&z16);
      t.rasterizer.SetRenderFlags(flags);
      ASSERT_EQ(std::string(RasterState.routineName).back() == 'C', family == 0) << RasterState.routineName;
      // Spans of widths 1 to 64 through the one-line target: a right
      // triangle drawn at every height that reaches it.
      for (int top = -64; top <= 0; ++top) {
        t.Draw({Vertex(0, static_cast<float>(top), -1.5f, 2.5f, 0.5f, 1.0f),
                Vertex(64, static_cast<float>(top), 2.5f, 2.5f, 0.5f, 0.25f),
                Vertex(0, static_cast<float>(top + 64), -1.5f, -1.5f, 0.25f, 0.5f)});
      }
      for (int x = 0; x < kWidth; ++x)
        results[family].push_back(t.Pixel(x, 0)), results[family].push_back(t.Depth(x, 0));
    }
    EXPECT_EQ(results[0], results[1]) << std::hex << flags;
  }
}

// The processor families' rows that must behave alike: each case names the
// processor and the row it selects.
struct FamilyRow {
  uint32_t cpuFeatures;
  const char* row;
};

TEST(ProcessorRows, PalettizedRowsNeedTheirPaletteInFrontOfTheTexels) {
  for (const FamilyRow& f :
       {FamilyRow{kPentiumII, "Texture8Linear1516II"}, FamilyRow{kK63D, "Texture8Linear1516K63D"}}) {
    SpanBench bench;
    RasterTarget& t = bench.target;
    bench.Bind(0x8008, PIXEL_PALETTE8);
    t.rasterizer.SetProcessorClass(f.cpuFeatures);
    t.rasterizer.SetRenderFlags(0x8008);
    EXPECT_STREQ(RasterState.routineName, f.row);
    // A palette elsewhere: the portable row, which reads the bound palette.
    CMemorySurface elsewhere(256, 35, CPixelFormat(PIXEL_R5G6B5));
    t.rasterizer.SetPalette(&elsewhere);
    EXPECT_STREQ(RasterState.routineName, "Texture8Linear1516C");
    t.rasterizer.SetRenderFlags(0x8008);
    EXPECT_STREQ(RasterState.routineName, "Texture8Linear1516C");
    // Back in front: the processor row again.
    t.rasterizer.SetPalette(&bench.palette);
    EXPECT_STREQ(RasterState.routineName, f.row);
  }
}

TEST(ProcessorRows, TwentyFourBitRowsNeverWriteTheByteAfterTheLastPixel) {
  for (uint32_t flags : {0x4008u, 0x20400au}) {
    for (const uint32_t features : {kPentiumII, kK63D}) {
      SpanBench bench(PIXEL_R8G8B8);
      RasterTarget& t = bench.target;
      bench.Bind(flags, PIXEL_A8R8G8B8);
      t.rasterizer.SetProcessorClass(features);
      t.rasterizer.SetRenderFlags(flags);
      ASSERT_NE(std::string(RasterState.routineName).find("24Asm"), std::string::npos);
      const uint8_t after = t.dest.Row(0)[3 * 20];
      t.Draw({Vertex(4, -10), Vertex(20, -10), Vertex(20, 10)});
      EXPECT_EQ(t.dest.Row(0)[3 * 20], after) << RasterState.routineName;
    }
  }
}

TEST(ProcessorRows, DrawingLeavesTheRoundingModeAsItWas) {
  for (const uint32_t features : {kPentiumII, kK63D}) {
    SpanBench bench;
    bench.Bind(0x8, PIXEL_R5G6B5);
    bench.target.rasterizer.SetProcessorClass(features);
    bench.target.rasterizer.SetRenderFlags(0x8);
    for (int mode : {FE_TONEAREST, FE_UPWARD}) {
      std::fesetround(mode);
      // The six sticky exception flags record what any arithmetic did;
      // the rest of the register is the mode the routine must put back.
      constexpr unsigned kExceptionFlags = 0x3F;
      const unsigned control = _mm_getcsr() & ~kExceptionFlags;
      bench.target.Draw({Vertex(0, -10), Vertex(40, -10), Vertex(0, 10)});
      EXPECT_EQ(std::fegetround(), mode);
      EXPECT_EQ(_mm_getcsr() & ~kExceptionFlags, control);
    }
    std::fesetround(FE_TONEAREST);
  }
}

// Depth-only rows keep a depth equal to the stored one; the 16-bit rows
// compare and store the top half, the 32-bit ones all of it.
TEST(ProcessorRows, DepthOnlyRowsStoreNotFartherDepths) {
  for (const uint32_t features : {kMmxOnly, kK63D}) {
    for (const uint32_t flags : {0x806u, 0x106u}) {
      const bool top = flags == 0x806u;
      if (!top && features == kMmxOnly) continue;  // the MMX class has only the 16-bit row
      SpanBench bench;
      RasterTarget& t = bench.target;
      t.rasterizer.SetProcessorClass(features);
      CMemorySurface z16(kWidth, 1, CPixelFormat(PIXEL_Z16), t.z.pixels);
      if (top) t.rasterizer.SetZBuffer(&z16);
      t.rasterizer.SetRenderFlags(flags);
      ASSERT_STREQ(RasterState.routineName, top ? "Zi32b15AsmMMX3" : "Zi32b32AsmMMX3");
      uint32_t* z32 = &t.Depth(0, 0);
      uint16_t* z = static_cast<uint16_t*>(z16.pixels);
      const uint32_t shift = top ? 16 : 0;
      // q = 0.5 gives 0x40000000: equal, one nearer, one empty.
      const uint32_t stored[3] = {0x40000000u >> shift, (0x40000000u >> shift) + 1, 0};
      for (int x = 0; x < 3; ++x) {
        if (top)
          z[x] = static_cast<uint16_t>(stored[x]);
        else
          z32[x] = stored[x];
      }
      t.Draw({Vertex(0, -10, 0, 0, 0.5f), Vertex(40, -10, 0, 0, 0.5f), Vertex(0, 10, 0, 0, 0.5f)});
      for (int x = 0; x < 3; ++x) {
        const uint32_t after = top ? z[x] : z32[x];
        EXPECT_EQ(after, x == 2 ? stored[0] : stored[x]) << RasterState.routineName << " " << x;
      }
    }
  }
}

// The shadow span of the Pentium II row: a flat map of texels 1000 in front
// of points at light depth 16 (32767 / 16 = 2047) shades where 1000 - 2047
// is above the bias, column by column.
TEST(MmxRows, ShadowRowsShadeWhereTheMapIsNearerByMoreThanTheBias) {
  SpanBench bench(PIXEL_A4R4G4B4);  // shadow rows draw into the other 16-bit formats
  RasterTarget& t = bench.target;
  CMemorySurface map(16, 16, CPixelFormat(PIXEL_Z16));
  for (int i = 0; i < 256; ++i) static_cast<uint16_t*>(map.pixels)[i] = static_cast<uint16_t>(i % 16 * 300);
  t.rasterizer.SetTexture(&map);
  t.rasterizer.SetFlatColor(0xffffffff);
  for (uint32_t features : {kPentiumII, kPentiumIII}) {
    std::memset(t.dest.pixels, 0, t.dest.RowBytes());
    t.rasterizer.SetProcessorClass(features);
    t.rasterizer.SetRenderFlags(0x10117);
    RasterStateRecord& s = RasterState;
    std::memset(s.shadowMatrix, 0, sizeof s.shadowMatrix);
    // Light depth 16 everywhere (view depth 1 from z = 2^31 - 128), map
    // column = screen column / 4, row 0.
    for (int x = 0; x < kWidth; ++x) t.Depth(x, 0) = 0x7fffff80;
    s.shadowMatrix[2][0] = 16.0f;
    s.shadowMatrix[1][2] = 4.0f;
    s.shadowMatrix[2][2] = 2.0f;
    s.shadowOffsetS = 0;
    s.shadowOffsetT = 0;
    s.shadowBias = -2047 + 1000;
    t.Draw({Vertex(0, -10), Vertex(200, -10), Vertex(0, 10)});
    for (int x = 0; x < 64; ++x) {
      const int column = x / 4;
      EXPECT_EQ(t.Pixel(x, 0) != 0, column * 300 - 2047 > s.shadowBias) << RasterState.routineName << " " << x;
    }
    EXPECT_EQ(t.Pixel(66, 0), 0u);  // column 16 lies outside the map
  }
}

}  // namespace

namespace {

// What the set-up hands each span: the scanline, the columns and the left
// edge's values there.
struct SpanCall {
  int row, first, end;
  float x, q, u, light;
};
std::vector<SpanCall> spanCalls;
uint8_t* recordedRows = nullptr;
void RecordSpan() {
  const RasterStateRecord& s = RasterState;
  const RasterEdge& e = *s.spanEdge;
  spanCalls.push_back({static_cast<int>((s.destRow - recordedRows) / s.destPitchBytes), s.spanXStart, s.spanXEnd, e.x,
                       e.depth, e.u, e.intensity});
}

// The set-up prepares vertices and steps in the family's number formats:
// the light clamped to 1.0 and scaled by 32767, u scaled by the texture and
// by q, the integer steps truncated from the double quotient itself, and
// every scanline's columns those whose centres lie in (left, right].
TEST(MmxSetup, VerticesEdgesAndStepsFollowTheFamilyFormats) {
  RasterTarget t(64, 64);
  CMemorySurface texture(16, 16, CPixelFormat(PIXEL_R5G6B5));
  t.rasterizer.SetProcessorClass(kPentiumII);
  t.rasterizer.SetTexture(&texture);
  t.rasterizer.SetClipRect(CRect(0, 4, 63, 63));
  t.rasterizer.SetRenderFlags(0x30010e);
  ASSERT_STREQ(RasterState.routineName, "Zi32Texture16FastPerspectiveGouraudmono1516II");
  RasterStateRecord& s = RasterState;
  s.spanRoutine = RecordSpan;
  recordedRows = t.dest.Row(0);
  spanCalls.clear();
  const RasterVertex a{2, 1, 0.5f, 0.25f, 0, 0, 0, 1.5f, 0}, b{40, 9, 0.25f, 1.0f, 0, 0, 0, 0.5f, 0},
      c{10, 30, 0.75f, 0.5f, 0, 0, 0, 0.0f, 0};
  t.Draw({a, b, c});
  const RasterVertex* v = s.vertexBuffer;
  EXPECT_EQ(v[0].c2, 32767.0f);
  EXPECT_EQ(v[1].c2, 16383.5f);
  EXPECT_EQ(v[0].u, 0.25f * s.uScale * 0.5f);
  EXPECT_EQ(v[0].x, 2.5f);

  // Exact per-pixel quotients of this plane (q, light): the integer forms
  // truncate them, not their floats.
  const double ax = 2.5, ay = 1.5, bx = 40.5, by = 9.5, cx = 10.5, cy = 30.5;
  const double det = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
  auto ddx = [&](double fa, double fb, double fc) { return ((fb - fa) * (cy - ay) - (fc - fa) * (by - ay)) / det; };
  const double dq = ddx(0.5, 0.25, 0.75), dl = ddx(32767, 16383.5, 0);
  EXPECT_NEAR(s.dzdxFixed, dq * 2147483648.0, 2.0);
  EXPECT_EQ(s.dIdxFixed, static_cast<int32_t>(dl));

  // Rows 4 (the clip top) to 29, each with the columns of the sampling rule.
  ASSERT_EQ(spanCalls.size(), 26u);
  for (const SpanCall& call : spanCalls) {
    const double centre = call.row + 0.5;
    auto xAt = [&](double x0, double y0, double x1, double y1) { return x0 + (x1 - x0) * (centre - y0) / (y1 - y0); };
    const double left = xAt(2, 1, 10, 30);
    const double right = centre < 9 ? xAt(2, 1, 40, 9) : xAt(40, 9, 10, 30);
    int first = 0, end = 0;
    while (first + 0.5 <= left) ++first;
    end = first;
    while (end + 0.5 <= right) ++end;
    EXPECT_EQ(call.first, first) << call.row;
    EXPECT_EQ(call.end, end) << call.row;
    // The left edge carries q and the light at the row's centre.
    EXPECT_NEAR(call.q, 0.5 + (0.75 - 0.5) * (centre - 1) / 29, 1e-6) << call.row;
    EXPECT_NEAR(call.light, 32767 * (1 - (centre - 1) / 29), 0.05) << call.row;
  }
  EXPECT_EQ(spanCalls.front().row, 4);
}

}  // namespace
