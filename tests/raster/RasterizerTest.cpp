/*
 * Checks which row of RasterRoutineTable a CRasterizer selects and what its setters write into the
 * global RasterState. A request is a set of feature flags plus an index with the processor class
 * in the low byte and the destination code above it; the selected row's name and the key of the
 * request can then be read back from RasterState. Since that record is shared by the tests, each
 * one builds its own rasterizer and sets the inputs it depends on before reading it. The last test
 * goes further and draws, to see which set-up ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/Surface.h"
#include "raster/Rasterizer.h"

namespace {

// The values are sums of CPUID-style feature bits: 0x1 floating point, 0x8000 CMOV, 0x800000 MMX,
// 0x2000000 SSE and 0x80000000 3DNow!.
constexpr uint32_t kPortable = 0;                        // no floating-point unit
constexpr uint32_t kFpu = 0x1;                          // floating-point unit alone
constexpr uint32_t kMmxOnly = 0x800001;                 // MMX without CMOV or SSE
constexpr uint32_t kPentiumII = 0x808001;               // MMX and CMOV
constexpr uint32_t kPentiumIII = 0x2c08001;             // MMX, CMOV, SSE (and bit 22)
constexpr uint32_t kK63D = 0x80808001;                  // 3DNow!
// The class byte is left clear; the shadow test ors in the class of its rasterizer.
constexpr uint32_t kShadowIndex = DEST_16OTHER << 8;

// A rasterizer of one processor class with 16-bit "r5g6b5" destination and
// the surfaces a request may need.
struct RasterizerFixture {
  // Only the destination is bound here. Tests bind texture, palette and z surface themselves,
  // because the row found depends on what has been bound.
  explicit RasterizerFixture(uint32_t features) {
    rasterizer.SetProcessorClass(features);
    rasterizer.SetDestination(&dest);
  }
  // Takes the index from the caller, so a test can ask for a destination code without owning a
  // surface of that format.
  std::string Select(uint32_t flags, uint32_t index) {
    rasterizer.SelectRoutine(flags, index);
    return RasterState.routineName;
  }

  CMemorySurface dest{16, 16, CPixelFormat(PIXEL_R5G6B5)};
  CMemorySurface z{16, 16, CPixelFormat(PIXEL_Z32)};
  // The palette lies in front of the texels, where the processor rows'
  // palettized spans look for it.
  std::vector<uint8_t> paletteAndTexels = std::vector<uint8_t>(17920 + 16 * 16 * 2);
  // Uses the vector's storage from byte 17920 on, so it must be declared after paletteAndTexels.
  CMemorySurface texture16{16, 16, CPixelFormat(PIXEL_R5G6B5), paletteAndTexels.data() + 17920};
  CMemorySurface depthTexture{16, 16, CPixelFormat(PIXEL_Z16)};
  CMemorySurface palette{256, 35, CPixelFormat(PIXEL_R5G6B5), paletteAndTexels.data()};
  // Declared last, so it is destroyed before the surfaces bound to it.
  CRasterizer rasterizer;
};

TEST(Rasterizer, FirstSelectionIsTheWireframeRowKeyedByItsLiteralIndex) {
  CRasterizer rasterizer;
  // The constructor alone makes this selection; no surface has been set yet.
  EXPECT_EQ(rasterizer.Row(), &RasterRoutineTable[0]);
  EXPECT_STREQ(RasterState.routineName, "wireframe");
  EXPECT_EQ(RasterState.cachedFlags, 0x40000u);
  EXPECT_EQ(RasterState.cachedIndex, 0x201u);
  CPixelFormat format;
  EXPECT_EQ(rasterizer.GetZBufferFormat(format), CPixelFormat(PIXEL_Z32));
}

TEST(Rasterizer, ProcessorFeaturesGiveOneClass) {
  struct Case {
    uint32_t features;
    uint32_t cls;
  } cases[] = {
      {0, CLASS_C},        {kFpu, CLASS_FPU},          {kMmxOnly, CLASS_MMX},         {kPentiumII, CLASS_PII},
      {kPentiumIII, CLASS_PIII}, {kK63D, CLASS_K63D}, {0x84000001, CLASS_K63D},
  };
  // The last two cases show that 3DNow! takes precedence: kK63D also has the MMX and CMOV bits of
  // a Pentium II, and 0x84000001 has neither, yet both give CLASS_K63D.
  for (const Case& c : cases) {
    CRasterizer rasterizer;
    rasterizer.SetProcessorClass(c.features);
    EXPECT_EQ(rasterizer.Index() & 0xff, c.cls) << std::hex << c.features;
  }
}

// A request names features; the row found depends on the class's first row,
// the retry with the portable class, and the fallback to row 0.
TEST(Rasterizer, SelectionFollowsClassOrderRetryAndFallback) {
  struct Case {
    uint32_t features;
    uint32_t flags;
    uint32_t destination;
    const char* row;
  } cases[] = {
      {kPortable, 0x6, DEST_565, "Zi32b32C"},
      {kK63D, 0x6, DEST_565, "Zi32b32AsmMMX3"},
      {kPentiumIII, 0x6, DEST_565, "Zi32b32AsmMMX3"},
      // The Pentium II search starts after the z-only rows it shares.
      {kPentiumII, 0x806, DEST_565, "Zi32b15C"},
      {kPentiumII, 0x6, DEST_565, "Zi32b32C"},
      {kPentiumIII, 0x806, DEST_565, "Zi32b15AsmMMX3"},
      {kMmxOnly, 0x806, DEST_565, "Zi32b15AsmMMX3"},
      {kMmxOnly, 0x6, DEST_565, "Zi32b32C"},
      {kFpu, 0x806, DEST_565, "Zi32b15C"},
      // Add with Gouraudmono exists for processors only.
      {kPentiumIII, 0x2108008, DEST_565, "Texture8LinearAddTransparencyGouraudmono1516II"},
      {kK63D, 0x2100008, DEST_555, "Texture16LinearAddTransparencyGouraudmono1516K63D"},
      {kPortable, 0x2108008, DEST_565, "wireframe"},
      // z formats without rows, the bit nothing provides, 8-bit targets.
      {kPortable, 0x20e, DEST_565, "wireframe"},
      {kPortable, 0x28, DEST_565, "wireframe"},
      {kPortable, 0x8, DEST_8, "wireframe"},
      // Untextured Gouraudmono: the portable row serves every class.
      {kPortable, 0x100000, DEST_565, "Gouraudmono1516C"},
      {kPentiumIII, 0x100000, DEST_555, "Gouraudmono1516C"},
      // Destination byte 0 matches rows of any destination.
      {kPortable, 0x4008, 0, "Texture32Linear32C"},
      {kPortable, 0x4008, DEST_24, "Texture32Linear24C"},
  };
  // The z surface, texture and palette are bound for each case, so a wireframe result comes from
  // the table having no matching row, not from a missing input.
  for (const Case& c : cases) {
    RasterizerFixture f(c.features);
    f.rasterizer.SetZBuffer(&f.z);
    f.rasterizer.SetTexture(&f.texture16);
    f.rasterizer.SetPalette(&f.palette);
    CMemorySurface texture32(16, 16, CPixelFormat(PIXEL_A8R8G8B8));
    // The 32-bit capability is gained only by binding a 32-bit texture, so these requests need one
    // after the 16-bit texture.
    if (c.flags & RASTER_TEXTURE32) f.rasterizer.SetTexture(&texture32);
    // Keeps the class byte and replaces the destination byte; the surface bound by the fixture
    // stays 5-6-5 throughout.
    const uint32_t index = (f.rasterizer.Index() & 0xff) | c.destination << 8;
    EXPECT_EQ(f.Select(c.flags, index), c.row) << std::hex << c.features << " " << c.flags;
  }
}

TEST(Rasterizer, ShadowRequestsFindTheirClassesShadowRow) {
  struct Case {
    uint32_t features;
    const char* row;
  } cases[] = {{kK63D, "ShadowFlatK63D"}, {kPentiumII, "ShadowFlatPII"}, {kPentiumIII, "ShadowFlatP!!!"},
               {kPortable, "ShadowFlatC"}, {kFpu, "ShadowFlatC"},          {kMmxOnly, "ShadowFlatC"}};
  // Classes without a shadow row of their own, here floating point alone and plain MMX, end at the
  // portable one.
  for (const Case& c : cases) {
    RasterizerFixture f(c.features);
    f.rasterizer.SetZBuffer(&f.z);
    f.rasterizer.SetTexture(&f.depthTexture);
    // The index asks for DEST_16OTHER although the bound destination is 5-6-5: selection goes by
    // the index passed in.
    EXPECT_EQ(f.Select(0x10117, kShadowIndex | (f.rasterizer.Index() & 0xff)), c.row);
  }
}

TEST(Rasterizer, RepeatedRequestKeepsTheRowAndFallbackKeysByTheRequest) {
  RasterizerFixture f(kPortable);
  f.rasterizer.SetTexture(&f.texture16);
  f.rasterizer.SetRenderFlags(0x8);
  EXPECT_STREQ(RasterState.routineName, "Texture1516Linear1516C");
  // Serves as a marker: a new selection would overwrite it, so its survival shows that the
  // identical request returned early.
  RasterState.routineName = "changed elsewhere";
  f.rasterizer.SetRenderFlags(0x8);
  EXPECT_STREQ(RasterState.routineName, "changed elsewhere");
  // No portable row serves these flags, so row 0 is used. The cached key is still the request, not
  // row 0's own 0x40000, so repeating the request can match the cache as well.
  f.rasterizer.SetRenderFlags(0x2108008);
  EXPECT_EQ(f.rasterizer.Row(), &RasterRoutineTable[0]);
  EXPECT_EQ(RasterState.cachedFlags, 0x2108008u);
}

// Both requests carry the twin bit 0x40000000. The portable row has no twin, so its key drops the
// bit and 0x4020000a is cached as 0x20000a.
TEST(Rasterizer, TwinRequestKeepsTheTwinBitOnlyWhenTheRowHasIt) {
  struct Case {
    uint32_t features;
    const char* row;
    uint32_t key;
  } cases[] = {{kPentiumIII, "Texture16FastPerspective1516II", 0x4020000a},
               {kPortable, "Texture1516FastPerspective1516C", 0x20000a}};
  for (const Case& c : cases) {
    RasterizerFixture f(c.features);
    f.rasterizer.SetZBuffer(&f.z);
    f.rasterizer.SetTexture(&f.texture16);
    EXPECT_EQ(f.Select(0x4020000a, f.rasterizer.Index()), c.row);
    EXPECT_EQ(RasterState.cachedFlags, c.key) << c.row;
  }
}

TEST(Rasterizer, TextureCapabilitiesAccumulate) {
  RasterizerFixture f(kPortable);
  // With no texture bound yet, a textured request falls back to wireframe.
  f.rasterizer.SetRenderFlags(0x8);
  EXPECT_STREQ(RasterState.routineName, "wireframe");
  CMemorySurface texture32(16, 16, CPixelFormat(PIXEL_A8R8G8B8));
  f.rasterizer.SetTexture(&texture32);
  f.rasterizer.SetTexture(&f.texture16);
  // Binding a 16-bit texture adds its bit without clearing the 32-bit one.
  EXPECT_EQ(f.rasterizer.Capabilities(), RASTER_TEXTURE | RASTER_TEXTURE32);
  f.rasterizer.SetTexture(&f.depthTexture);
  f.rasterizer.SetTexture(nullptr);
  // The depth texture replaces the plain texture bit but leaves the 32-bit one, and binding null
  // takes nothing away.
  EXPECT_EQ(f.rasterizer.Capabilities(), RASTER_DEPTHTEXTURE | RASTER_TEXTURE32);
}

TEST(Rasterizer, TextureWordsFollowTheSizes) {
  // With sizes rounded down to powers of two, shift is 32 - log2(w) - log2(h) and uMask keeps the
  // low 32 - log2(h) bits. For 64 x 32 that is 32 - 6 - 5 = 21 and 27 bits, 0x07ffffff. For 48 x
  // 16 the width counts as 32, so the shift is 32 - 5 - 4 = 23, while uScale still multiplies by
  // the real width of 48.
  struct Case {
    uint32_t w, h;
    uint32_t shift, uMask;
    float uScale, vScale;
    int rowShift;
  } cases[] = {
      // 2^(26-5-6) x 64 = 2^21 (not 2^21 x 64).
      {64, 32, 21, 0x07ffffff, std::ldexp(1.0f, 21), std::ldexp(1.0f, 26), 7},
      {256, 256, 16, 0x00ffffff, std::ldexp(1.0f, 18), std::ldexp(1.0f, 26), 9},
      // Other sizes round down, keeping every index inside the texture.
      {48, 16, 23, 0x0fffffff, std::ldexp(48.0f, 17), std::ldexp(1.0f, 26), 6},
  };
  for (const Case& c : cases) {
    RasterizerFixture f(kPortable);
    CMemorySurface texture(c.w, c.h, CPixelFormat(PIXEL_R5G6B5));
    f.rasterizer.SetTexture(&texture);
    const RasterStateRecord& s = RasterState;
    EXPECT_EQ(s.texelShift, c.shift) << c.w;
    EXPECT_EQ(s.texelUMask[0], c.uMask) << c.w;
    EXPECT_EQ(s.texelUMask[1], c.uMask) << c.w;
    // The v mask is the complement of the u mask, so the two coordinates can be ored together
    // without sharing a bit.
    EXPECT_EQ(s.texelVMask[0], ~c.uMask) << c.w;
    EXPECT_EQ(s.texelVMask[1], ~c.uMask) << c.w;
    EXPECT_EQ(s.uScale, c.uScale) << c.w;
    EXPECT_EQ(s.vScale, c.vScale) << c.w;
    EXPECT_EQ(s.textureRowShift, c.rowShift) << c.w;
    EXPECT_EQ(s.textureWidthMaskNot, ~(c.w - 1)) << c.w;
    EXPECT_EQ(s.texturePixels, texture.pixels);
  }
}

TEST(Rasterizer, DestinationFormatsPublishTheirCodeAndMasks) {
  struct Case {
    CPixelFormat format;
    uint32_t code;
    // In 5-6-5 the pair mask holds green in the upper half and red with blue in the lower, which
    // leaves gaps between the fields. The carry masks cover the bits above a field: green ends at
    // bit 10, so its carry mask is 0xfffff800.
    uint32_t pair, byte, green, greenCarry, red, redCarry;
  } cases[] = {
      {CPixelFormat(PIXEL_R5G6B5), DEST_565, 0x07e0f81f, 0xf80000e0, 0x07e0, 0xfffff800, 0xf800, 0xffff0000},
      {CPixelFormat(PIXEL_R5G5B5), DEST_555, 0x03e07c1f, 0xfc0080e0, 0x03e0, 0xfffffc00, 0x7c00, 0xffff8000},
      {CPixelFormat(PIXEL_Z16), DEST_555, 0x03e07c1f, 0xfc0080e0, 0x03e0, 0xfffffc00, 0x7c00, 0xffff8000},
      {CPixelFormat(PIXEL_R8G8B8), DEST_24, 0x00ff00ff, 0xf80000e0, 0, 0, 0, 0},
      {CPixelFormat(PIXEL_A8R8G8B8), DEST_32, 0x00ff00ff, 0xf80000e0, 0, 0, 0, 0},
      {CPixelFormat(PIXEL_A4R4G4B4), DEST_16OTHER, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Clears the masks of the previous case, since the zeros expected below must not depend on the
    // order of the table. It comes before the rasterizer, whose constructor already writes its
    // first selection into the record.
    RasterState = RasterStateRecord{};
    CRasterizer rasterizer;
    CMemorySurface surface(4, 4, c.format);
    rasterizer.SetDestination(&surface);
    EXPECT_EQ(rasterizer.Index() >> 8, c.code) << c.format.GetName();
    const RasterStateRecord& s = RasterState;
    EXPECT_EQ(s.channelPairMask[0], c.pair);
    EXPECT_EQ(s.channelPairMask[1], c.pair);
    EXPECT_EQ(s.channelByteMask[0], c.byte);
    EXPECT_EQ(s.channelByteMask[1], c.byte);
    EXPECT_EQ(s.greenMask, c.green);
    EXPECT_EQ(s.greenCarryMask, c.greenCarry);
    EXPECT_EQ(s.redMask, c.red);
    EXPECT_EQ(s.redCarryMask, c.redCarry);
    // Removing the destination clears its code, leaving nothing above the class byte.
    rasterizer.SetDestination(nullptr);
    EXPECT_EQ(rasterizer.Index() >> 8, 0u);
  }
}

TEST(Rasterizer, ColoursAreConvertedByTheLaterSetter) {
  RasterizerFixture f(kPortable);
  f.rasterizer.SetFlatColor(0xffff0000);
  // Full red becomes 0xf800 because the fixture's destination is 5-6-5.
  EXPECT_EQ(RasterState.flatColorValue, 0xf800u);
  f.rasterizer.SetColorKeyIndex(0x1234);
  // Only the low byte of 0x1234 is kept, and it is repeated in the four bytes of the stored key.
  EXPECT_EQ(f.rasterizer.GetColorKey(), 0x34343434u);
  EXPECT_EQ(RasterState.colorKeyValue, 0x34u);
  // The destination converts the stored key in its own format.
  f.rasterizer.SetDestination(&f.dest);
  // Each channel of the key is 0x34, which 5-6-5 reduces to 6, 13 and 6: 0x3000 + 0x1a0 + 6 =
  // 0x31a6.
  EXPECT_EQ(RasterState.colorKeyValue, 0x31a6u);
  CMemorySurface texture(4, 4, CPixelFormat(PIXEL_R5G5B5));
  f.rasterizer.SetTexture(&texture);
  f.rasterizer.SetColorKey(0xff00ff00);
  // Now the 5-5-5 texture decides the format: full green is 0x03e0, where the 5-6-5 destination
  // would give 0x07e0.
  EXPECT_EQ(RasterState.colorKeyValue, 0x03e0u);
}

TEST(Rasterizer, TransparencyFactorsAreFifthsOfThirtyTwoInBothCopies) {
  CRasterizer rasterizer;
  // Factors are truncated to 32nds: 0.26 x 32 = 8.32 is kept as 8 and reads back as 0.25. The
  // fourth value is not kept and reads back as 0.
  rasterizer.SetTransparencyColor(0.5f, 1.0f, 0.26f, 0.7f);
  const RasterStateRecord& s = RasterState;
  EXPECT_EQ(s.transparencyR, 16);
  EXPECT_EQ(s.transparencyG, 32);
  EXPECT_EQ(s.transparencyB, 8);
  // Red sits in the upper half and blue in the lower: 16 x 65536 + 8. Green is stored alone in the
  // upper half of its own word.
  EXPECT_EQ(s.transparencyRB[0], 0x100008u);
  EXPECT_EQ(s.transparencyRB[1], 0x100008u);
  EXPECT_EQ(s.transparencyG16[0], 0x200000u);
  EXPECT_EQ(s.transparencyG16[1], 0x200000u);
  float out[4];
  rasterizer.GetTransparencyColor(out);
  EXPECT_EQ(out[0], 0.5f);
  EXPECT_EQ(out[2], 0.25f);
  EXPECT_EQ(out[3], 0.0f);
}

TEST(Rasterizer, ClipAndSceneArePublished) {
  RasterizerFixture f(kPortable);
  f.rasterizer.SetZBuffer(&f.z);
  // The rectangle includes its right and bottom edges, while the record stores the first column
  // and row past them: 13 becomes 14 and 14 becomes 15.
  f.rasterizer.SetClipRect(CRect(2, 3, 13, 14));
  const RasterStateRecord& s = RasterState;
  EXPECT_EQ(s.clipTop, 3);
  EXPECT_EQ(s.clipBottomEx, 15);
  EXPECT_EQ(s.clipLeft, 2);
  EXPECT_EQ(s.clipRightEx, 14);
  EXPECT_EQ(s.clipRightExF[0], 14.0f);
  EXPECT_EQ(s.clipRightExF[1], 14.0f);
  EXPECT_EQ(s.clipLeftNegF, -2.0f);
  f.rasterizer.BeginScene(0);
  EXPECT_TRUE(f.rasterizer.InScene());
  EXPECT_EQ(s.destPixels, f.dest.pixels);
  // 16 pixels of two bytes each; the z row below has 16 values of four bytes.
  EXPECT_EQ(s.destPitchBytes, 32);
  EXPECT_EQ(s.zPitchBytes, 64);
  f.rasterizer.EndScene();
  EXPECT_FALSE(f.rasterizer.InScene());
}

// The set-up leaves a trace in the vertices: the Linear twin scales u by
// the texture scale alone, the perspective row by 1/w as well.
TEST(Rasterizer, DrawTriangleUsesTheLinearTwinUpTo32PixelsWide) {
  // Widths are cut to whole pixels, so 32.9 still counts as 32. They are measured from the first
  // vertex: in the last case the other two lie 65.8 apart, yet the twin is used.
  struct Case {
    float x1, x2;
    bool linear;
  } cases[] = {{32.9f, 0.0f, true}, {33.0f, 0.0f, false}, {0.0f, -33.0f, false}, {-32.9f, 32.9f, true}};
  for (const Case& c : cases) {
    RasterizerFixture f(kPentiumIII);
    f.rasterizer.SetZBuffer(&f.z);
    f.rasterizer.SetTexture(&f.texture16);
    f.rasterizer.SetClipRect(CRect(0, 0, 15, 15));
    f.rasterizer.BeginScene(0);
    f.rasterizer.SetRenderFlags(0x4020000a);
    const RasterRoutineEntry* selected = f.rasterizer.Row();
    RasterVertex* v = RasterState.vertexBuffer;
    // Depth 0.5 and u 1.0 make the two set-ups distinguishable: the twin leaves uScale in u, the
    // perspective row half of it.
    v[0] = {0, 0, 0.5f, 1.0f, 0, 0, 0, 0, 0};
    v[1] = {c.x1, 100, 0.5f, 0, 0, 0, 0, 0, 0};
    v[2] = {c.x2, 100, 0.5f, 0, 0, 0, 0, 0, 0};
    RasterState.vertexEnd = v + 3;
    f.rasterizer.DrawTriangle();
    EXPECT_EQ(v[0].u, c.linear ? RasterState.uScale : 0.5f * RasterState.uScale) << c.x1 << " " << c.x2;
    // Afterwards the selected row is in force; a detour through the twin
    // leaves it keyed by the row's own words instead of the request.
    EXPECT_EQ(f.rasterizer.Row(), selected);
    EXPECT_STREQ(RasterState.routineName, "Texture16FastPerspective1516II");
    EXPECT_EQ(RasterState.cachedFlags, 0x4020000au);
    // 0x628 is the wider mask stored with the row, and it contains the bits of the requested
    // 0x420. Code that compares cached indices must expect either one after a draw.
    EXPECT_EQ(RasterState.cachedIndex, c.linear ? 0x628u : 0x420u);
  }
}

}  // namespace
