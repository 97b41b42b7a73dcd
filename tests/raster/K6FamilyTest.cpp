#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "raster/RasterK6.h"
#include "raster/RasterRoutineTable.h"
#include "tests/raster/ProcessorSpanKit.h"

namespace {

constexpr uint32_t kK63D = 0x80808001;  // 3DNow!
constexpr uint32_t kPentiumII = 0x808001;

int32_t Trunc(float value) { return raster_k6::SaturatingTrunc(value); }
uint32_t Packed(float value) { return static_cast<uint32_t>(Trunc(value)) << 6; }

int16_t AddSaturated(int16_t a, int16_t b) {
  const int32_t sum = a + b;
  return static_cast<int16_t>(sum > 32767 ? 32767 : sum < -32768 ? -32768 : sum);
}

// The per-pixel model of the K6-3D spans, written from their formulas in
// single precision: blocks of 32 from the first pixel, then one rest that
// ends on the last pixel; light words stepped pair by pair with saturation;
// z from the first pixel's q raised through its exponent, saturating.
struct K6Model {
  struct Rounding {};
  uint32_t flags;
  int first, n;
  const SpanBench& bench;

  bool Has(uint32_t bit) const { return (flags & bit) != 0; }
  float D() const { return static_cast<float>(first + 1) - bench.edge.x; }

  void Coordinates(int k, uint32_t& u, uint32_t& v) const {
    const RasterStateRecord& s = RasterState;
    const RasterEdge& e = bench.edge;
    const float d = D();
    if (!Has(RASTER_PERSPECTIVE)) {
      u = Packed(e.u + s.dudx * d) + k * static_cast<uint32_t>(s.dudxFixed);
      v = Packed(e.v + s.dvdx * d) + k * static_cast<uint32_t>(s.dvdxFixed);
      return;
    }
    float q = e.depth + s.dzdx * d, a = e.u + s.dudx * d, b = e.v + s.dvdx * d;
    const int blocks = n / 32, block = k / 32 < blocks ? k / 32 : blocks;
    for (int j = 0; j < block; ++j) q += s.dzdx32, a += s.dudx32, b += s.dvdx32;
    const float startU = a * (1.0f / q), startV = b * (1.0f / q);
    const uint32_t j = static_cast<uint32_t>(k - 32 * block);
    uint32_t du = 0, dv = 0;
    if (block < blocks) {
      const float r = 1.0f / (q + s.dzdx32);
      du = static_cast<uint32_t>(Trunc((a + s.dudx32) * r - startU) >> 5) << 6;
      dv = static_cast<uint32_t>(Trunc((b + s.dvdx32) * r - startV) >> 5) << 6;
    } else if (n % 32 > 1) {
      const float h = static_cast<float>(n % 32 - 1), r = 1.0f / (q + s.dzdx * h);
      const float reciprocal = static_cast<float>(1.0 / (n % 32 - 1));
      du = Packed(((a + s.dudx * h) * r - startU) * reciprocal);
      dv = Packed(((b + s.dvdx * h) * r - startV) * reciprocal);
    }
    u = Packed(startU) + j * du;
    v = Packed(startV) + j * dv;
  }

  uint32_t Level(int k) const {
    const RasterStateRecord& s = RasterState;
    const int32_t start = Trunc(bench.edge.intensity + s.dIdx * D());
    const int16_t step = static_cast<int16_t>(s.dIdxFixed);
    const int16_t a = static_cast<int16_t>(start);
    const int16_t b = Has(RASTER_PERSPECTIVE) ? AddSaturated(a, step) : static_cast<int16_t>(start + step);
    int16_t word = k & 1 ? b : a;
    for (int pair = 0; pair < k / 2; ++pair) word = AddSaturated(word, static_cast<int16_t>(2 * step));
    return (static_cast<uint16_t>(word) >> 10) & 31;
  }

  uint32_t Depth(int k) const {
    const RasterStateRecord& s = RasterState;
    const float q = bench.edge.depth + s.dzdx * D();
    const uint32_t z0 = static_cast<uint32_t>(Trunc(Has(RASTER_PERSPECTIVE) ? q * 2147483648.0f : q));
    return z0 + k * static_cast<uint32_t>(s.dzdxFixed);
  }
};

TEST(K6Spans, EveryPixelMatchesThePerPixelModel) {
  const char* rows[] = {
      "Texture16Linear1516K63D",
      "Texture16LinearOpacity1516K63D",
      "Texture16LinearGouraudmonoOpacity1516K63D",
      "Texture16FastPerspectiveOpacityGouraudmono1516K63D",
      "Texture16FastPerspectiveAddVarTransparency1516K63D",
      "Texture16LinearSrcSubDestVarTransparency1516K63D",
      "Texture16FastPerspectiveDestSubSrcVarTransparency1516K63D",
      "Texture16FastPerspectiveVarTransparencyOpacityGourdmon5K63D",
      "Texture16LinearAddTransparencyGouraudmono1516K63D",
      "Texture16FastPerspectiveSrcSubDestTransparency1516K63D",
      "Texture8FastPerspective1516K63D",
      "Texture8LinearGouraudmonoOpacity1516K63D",
      "Texture8FastPerspectiveAddVarTransparency1516K63D",
      "Texture8FastPerspectiveOpacityGouraudmono1516K63D",
      "Zi32Texture16Linear1516K63D",
      "Zi32Texture16FastPerspectiveOpacityGouraudmono1516K63D",
      "Zi32Texture16LinearAddTransparency1516K63D",
      "Zi32Texture16FastPerspectiveVarTransparencyOpacitGoudm156K6",
      "Zi32Texture8FastPerspectiveVarTransparencyOpacityGoudm156K6",
      "Zi32Texture8LinearOpacity1516K63D",
      "Zi32Texture8FastPerspectiveSrcSubDestVarTransparency1516II",
  };
  for (const char* row : rows) {
    for (int n : {1, 2, 31, 32, 33, 63, 64, 65}) {
      for (int format : {PIXEL_R5G6B5, PIXEL_R5G5B5}) CheckSpanAgainstModel<K6Model>({row, CLASS_K63D, format, 3, n});
    }
  }
  // Near full light the second word of the first pair saturates in the
  // perspective rows and wraps to a dark level in the linear ones.
  for (const char* row : {"Texture16FastPerspectiveGouraudmono1516K63D", "Texture16LinearGouraudmono1516K63D",
                          "Texture8FastPerspectiveGouraudmono1516K63D"}) {
    for (int n : {2, 5, 33}) CheckSpanAgainstModel<K6Model>({row, CLASS_K63D, PIXEL_R5G6B5, 3, n, 32300.0f});
  }
  const char* rows32[] = {"Texture32LinearGouraudmono32AsmK63D",
                          "Zi32Texture32FastPerspectiveOpacityGouraudmono32AsmK63D",
                          "Texture32FastPerspectiveGouraudmono24AsmK63D", "Zi32Texture32LinearOpacity24AsmK63D",
                          "Texture32FastPerspective32AsmK63D"};
  for (const char* row : rows32) {
    for (int n : {1, 2, 31, 32, 33, 64, 65}) {
      const int format = std::string(row).find("24Asm") != std::string::npos ? PIXEL_R8G8B8 : PIXEL_X8R8G8B8;
      CheckSpanAgainstModel<K6Model>({row, CLASS_K63D, format, 3, n});
    }
  }
}

// Where the family's arithmetic differs from the portable and Pentium II
// rows by design, and where it agrees with the Pentium II rows.
TEST(K6Spans, DifferFromTheOtherFamiliesWhereTheirArithmeticDoes) {
  // A first q of 1.0 or more saturates: 0x7fffffff, where the Pentium II
  // gives 0x80000000 and the portable rows the low bits.
  const float q = raster_mmx::ScaleBy2To31(1.5f);
  EXPECT_EQ(static_cast<uint32_t>(raster_k6::SaturatingTrunc(q)), 0x7fffffffu);
  EXPECT_EQ(raster_mmx::TruncU32(q), 0x80000000u);
  EXPECT_EQ(raster_k6::SaturatingTrunc(-3e9f), INT32_MIN);
  // Full blocks floor the 32nd of the truncated difference.
  EXPECT_EQ(raster_k6::BlockStep(10.0f, -23.0f), static_cast<uint32_t>(-2) << 6);
  EXPECT_EQ(raster_span::BlockStep(10, static_cast<uint32_t>(-23)), static_cast<uint32_t>(-2) << 6);
  // Perspective rows saturate the second light word, linear rows wrap it.
  EXPECT_EQ(raster_k6::K6Arithmetic::SecondLight(32700, 100, true), 32767);
  EXPECT_EQ(static_cast<int16_t>(raster_k6::K6Arithmetic::SecondLight(32700, 100, false)), -32736);
}

// Draws one texel colour over one destination colour with the row of the
// flags that the processor class selects, at equal factors.
uint32_t BlendThroughRow(uint32_t cpuFeatures, uint32_t flags, float factor, uint16_t texel, uint16_t dest) {
  RasterTarget target(8, 8);
  CMemorySurface texture(16, 16, CPixelFormat(PIXEL_R5G6B5));
  for (int i = 0; i < 256; ++i) static_cast<uint16_t*>(texture.pixels)[i] = texel;
  for (int i = 0; i < 64; ++i) static_cast<uint16_t*>(target.dest.pixels)[i] = dest;
  target.rasterizer.SetProcessorClass(cpuFeatures);
  target.rasterizer.SetTexture(&texture);
  target.rasterizer.SetTransparencyColor(factor, factor, factor, 0);
  target.rasterizer.SetRenderFlags(flags);
  target.Draw({Vertex(0, -1, 0.1f, 0.1f, 1, 1), Vertex(20, -1, 0.1f, 0.1f, 1, 1), Vertex(0, 20, 0.1f, 0.1f, 1, 1)});
  return target.Pixel(1, 1);
}

// The weighted blends of the family are the Pentium II ones, which move red
// and blue in even steps where the portable rows keep their odd values.
TEST(K6Rows, WeightedBlendsAgreeWithThePentiumIIRows) {
  struct Case {
    uint32_t flags;
    float factor;
    uint16_t texel, dest, expected;
    bool portableDiffers;
  } cases[] = {
      {0x12000008, 0.5f, 0xffff, 0x0000, 0xf7fe, true},   // AddVar: (30, 63, 30)
      {0x12000008, 1.0f, 0x0841, 0x0000, 0x1082, false},  // AddVar: (1, 2, 1) doubles to (2, 4, 2)
      {0x14000008, 1.0f, 0xffff, 0x514a, 0xaeb5, false},  // SrcSubDestVar: (21, 53, 21)
      {0x18000008, 0.0f, 0xffff, 0x514a, 0x514a, false},  // DestSubSrcVar at 0 keeps the destination
      {0x12000008, 0.25f, 0x7bef, 0x0000, 0x31e6, true},  // AddVar: red 15 x 8 / 32 = 3, doubled to 6
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BlendThroughRow(kK63D, c.flags, c.factor, c.texel, c.dest), c.expected) << std::hex << c.flags;
    EXPECT_EQ(BlendThroughRow(kPentiumII, c.flags, c.factor, c.texel, c.dest), c.expected) << std::hex << c.flags;
    EXPECT_EQ(BlendThroughRow(0, c.flags, c.factor, c.texel, c.dest) != c.expected, c.portableDiffers)
        << std::hex << c.flags;
  }
}

// The set-up and walker work in single precision: the vertex values are
// float products (depth times 2^31 by a multiplication, so 0 stays 0), the
// light is clamped to 1.0 and scaled by 32767, and every integer step is the
// saturating truncation of its float gradient.
TEST(K6Setup, VerticesAndStepsAreSinglePrecision) {
  RasterTarget t(64, 64);
  CMemorySurface texture(16, 16, CPixelFormat(PIXEL_R5G6B5));
  t.rasterizer.SetProcessorClass(kK63D);
  t.rasterizer.SetTexture(&texture);
  RasterStateRecord& s = RasterState;
  const RasterVertex a{2, 1, 0.5f, 0.25f, 0.7f, 0, 0, 1.5f, 0}, b{40, 9, 0.0f, 1.0f, 0.1f, 0, 0, 0.5f, 0},
      c{10, 30, 0.75f, 0.5f, 0.3f, 0, 0, 0.0f, 0};
  ASSERT_TRUE(t.Use(0x10010e, "Zi32Texture16LinearGouraudmono1516K63D"));
  t.Draw({a, b, c});
  const RasterVertex* v = s.vertexBuffer;
  EXPECT_EQ(v[0].z, 0.5f * 2147483648.0f);
  EXPECT_EQ(v[1].z, 0.0f);
  EXPECT_EQ(v[0].c2, 32767.0f);
  EXPECT_EQ(v[1].c2, 16383.5f);
  EXPECT_EQ(v[0].u, 0.25f * s.uScale);
  EXPECT_EQ(s.dzdxFixed, raster_k6::SaturatingTrunc(s.dzdx));
  EXPECT_EQ(s.dIdxFixed, raster_k6::SaturatingTrunc(s.dIdx));
  EXPECT_EQ(static_cast<uint32_t>(s.dudxFixed), Packed(s.dudx));
  EXPECT_EQ(static_cast<uint32_t>(s.dvdxFixed), Packed(s.dvdx));

  ASSERT_TRUE(t.Use(0x4030010e, "Zi32Texture16FastPerspectiveGouraudmono1516K63D"));
  t.Draw({a, b, c});
  EXPECT_EQ(v[0].u, 0.25f * s.uScale * 0.5f);
  EXPECT_EQ(v[0].z, 0.5f);
  EXPECT_EQ(s.dzdxFixed, raster_k6::SaturatingTrunc(s.dzdx * 2147483648.0f));
  EXPECT_EQ(s.dzdx32, 32.0f * s.dzdx);
  EXPECT_EQ(s.dudx32, 32.0f * s.dudx);
}

// The K6-3D shadow row: map texels 300 x column in front of points at light
// depth 16 (32767 / 16 = 2047); a column shades where the texel minus 2047
// is above the bias, strictly; an empty depth entry is never shaded.
TEST(K6Rows, ShadowRowShadesWhereTheMapIsNearerByMoreThanTheBias) {
  SpanBench bench(PIXEL_A4R4G4B4);
  RasterTarget& t = bench.target;
  CMemorySurface map(16, 16, CPixelFormat(PIXEL_Z16));
  for (int i = 0; i < 256; ++i) static_cast<uint16_t*>(map.pixels)[i] = static_cast<uint16_t>(i % 16 * 300);
  t.rasterizer.SetTexture(&map);
  t.rasterizer.SetFlatColor(0xffffffff);
  std::memset(t.dest.pixels, 0, t.dest.RowBytes());
  t.rasterizer.SetProcessorClass(kK63D);
  t.rasterizer.SetRenderFlags(0x10117);
  ASSERT_STREQ(RasterState.routineName, "ShadowFlatK63D");
  RasterStateRecord& s = RasterState;
  std::memset(s.shadowMatrix, 0, sizeof s.shadowMatrix);
  for (int x = 0; x < kWidth; ++x) t.Depth(x, 0) = 0x7fffff80;
  t.Depth(40, 0) = 0;
  s.shadowMatrix[2][0] = 16.0f;
  s.shadowMatrix[1][2] = 4.0f;
  s.shadowMatrix[2][2] = 2.0f;
  s.shadowOffsetS = 0;
  s.shadowOffsetT = 0;
  s.shadowBias = 5 * 300 - 2047;  // column 5: equal, not shaded
  t.Draw({Vertex(0, -10), Vertex(200, -10), Vertex(0, 10)});
  for (int x = 0; x < 64; ++x) {
    const int column = x / 4;
    const bool shaded = x != 40 && column * 300 - 2047 > s.shadowBias;
    EXPECT_EQ(t.Pixel(x, 0) != 0, shaded) << x;
  }
  EXPECT_EQ(t.Pixel(66, 0), 0u);  // column 16 lies outside the map
}

}  // namespace
