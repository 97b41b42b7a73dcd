#include "panorama/WarpVariants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Processor.h"
#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "math3d/Camera.h"
#include "panorama/CubeMesh.h"
#include "panorama/WarpRasterizer.h"
#include "panorama/WarpRoutines.h"
#include "panorama/WarpState.h"
#include "tests/panorama/WarpTestDraw.h"
#include "tests/video/GuardedBytes.h"

namespace {

constexpr uint32_t kFpu = 0x1, kCmov = 0x8000;

// A feature word that gives each warp class.
uint32_t FeaturesOf(uint32_t warpClass) {
  switch (warpClass) {
    case WARP_CLASS_FPU: return kFpu;
    case WARP_CLASS_MMX: return kFpu | kCpuMmx;
    case WARP_CLASS_PII: return kFpu | kCpuMmx | kCmov;
    case WARP_CLASS_K63D: return kFpu | kCpuMmx | kCpu3dNow;
    case WARP_CLASS_K7: return kFpu | kCpuMmx | kCpu3dNow | kCmov;
    case WARP_CLASS_PIV: return kFpu | kCpuMmx | kCmov | kCpuSse2;
    default: return 0;
  }
}

constexpr uint32_t kClasses[] = {1, 2, 4, 8, 16, 64, 128};

// Draws one polygon (x, y, w, u, v per corner) with a class's routines.
void DrawPolygon(uint32_t warpClass, CSurface& dest, CSurface& texture, const CRect& clip, uint32_t mode,
                 const std::vector<RasterVertex>& polygon) {
  CWarpRasterizer warp;
  warp.SetProcessorClass(FeaturesOf(warpClass));
  DrawWarpPolygon(warp, dest, texture, clip, mode, polygon);
}

RasterVertex Corner(float x, float y, float w, float u, float v) { return RasterVertex{x, y, w, u, v, 0, 0, 0, 0}; }

TEST(WarpVariants, EveryClassAndKeySelectsItsRow) {
  // Situations: 16-bit plain, 16-bit filtered, true colour to 32 bits plain
  // and filtered, to 24 bits plain and filtered, depth to Z32, Z32 copying,
  // Z16.
  const struct {
    uint32_t warpClass;
    const char* names[9];
  } cases[] = {
      {1, {"warpC", "warpC", "warp32C", "warp32BFC", "warp24C", "warp24BFC", "warpZC", "warpZC", "warpZC"}},
      {2, {"warpP5", "warpP5", "warp32C", "warp32BFC", "warp24C", "warp24BFC", "warpZC", "warpZC", "warpZC"}},
      {4,
       {"warpMMX", "warpMMX", "warp32PII", "warp32BFPII", "warp24PII", "warp24BFPII", "warpZMMX", "warpZMMX",
        "warpZMMX"}},
      {8,
       {"warp16PII", "warp16BFPII", "warp32PII", "warp32BFPII", "warp24PII", "warp24BFPII", "warpZPII", "warpZPII",
        "warpZPII"}},
      {16,
       {"warpK63D", "warpK63D", "warp32K63D", "warp32K63D", "warp24K63D", "warp24K63D", "warpZK63D", "warpZK63D",
        "warpZK63D"}},
      {64,
       {"warpK63D", "warpBFPII(OnK7)", "warp32K63D", "warp32BFPII", "warp24K63D", "warp24BFPII", "warpZK63D",
        "warpZK63D", "warpZK63D"}},
      {128,
       {"warpPII", "warpBFPII", "warp32PII", "warp32BFPII", "warp24PII", "warp24BFPII", "warpZPII", "warpZPII",
        "warpZPIV"}},
  };
  CMemorySurface texture16(8, 8, CPixelFormat(PIXEL_R5G6B5)), texture32(8, 8, CPixelFormat(PIXEL_X8R8G8B8));
  CMemorySurface dest16(8, 8, CPixelFormat(PIXEL_R5G6B5)), dest32(8, 8, CPixelFormat(PIXEL_X8R8G8B8));
  CMemorySurface dest24(8, 8, CPixelFormat(PIXEL_R8G8B8));
  CMemorySurface z32(8, 8, CPixelFormat(PIXEL_D32)), z16(8, 8, CPixelFormat(PIXEL_D16));
  const struct {
    CSurface *dest, *texture, *z;
    uint32_t mode;
  } situations[9] = {
      {&dest16, &texture16, nullptr, WARP_MODE_PANORAMA}, {&dest16, &texture16, nullptr, WARP_MODE_BILINEAR},
      {&dest32, &texture32, nullptr, 0},                   {&dest32, &texture32, nullptr, WARP_MODE_BILINEAR},
      {&dest24, &texture32, nullptr, 0},                   {&dest24, &texture32, nullptr, WARP_MODE_BILINEAR},
      {nullptr, nullptr, &z32, 0},                         {nullptr, nullptr, &z32, WARP_MODE_COPY_DEPTH},
      {nullptr, nullptr, &z16, 0},
  };
  std::set<std::string> names;
  for (const auto& c : cases) {
    CWarpRasterizer warp;
    warp.SetProcessorClass(FeaturesOf(c.warpClass));
    ASSERT_EQ(warp.GetProcessorClass(), c.warpClass);
    for (int i = 0; i < 9; ++i) {
      const auto& s = situations[i];
      warp.SetDestination(s.dest);
      warp.SetZBuffer(s.z);
      // A 16-bit texture first: unbinding keeps the true-colour bit.
      warp.SetTexture(&texture16);
      warp.SetTexture(s.texture);
      warp.SetDepthTexture(s.z != nullptr ? &texture32 : nullptr);
      RasterState.routineName = "stale";
      warp.SelectRoutine(s.mode);
      ASSERT_NE(RasterState.setupRoutine, nullptr) << "class " << c.warpClass << " situation " << i;
      EXPECT_STREQ(RasterState.routineName, c.names[i]) << "class " << c.warpClass << " situation " << i;
      names.insert(RasterState.routineName);
    }
  }
  EXPECT_EQ(names.size(), 24u);
}

TEST(WarpVariants, SelectionPairsTheFamiliesAsTheTableSays) {
  CMemorySurface texture32(8, 8, CPixelFormat(PIXEL_X8R8G8B8));
  CMemorySurface dest32(8, 8, CPixelFormat(PIXEL_X8R8G8B8)), dest16(8, 8, CPixelFormat(PIXEL_R5G6B5));
  CMemorySurface texture16(8, 8, CPixelFormat(PIXEL_R5G6B5));
  CMemorySurface z32(8, 8, CPixelFormat(PIXEL_D32)), z16(8, 8, CPixelFormat(PIXEL_D16));
  CTileMask mask;
  mask.Init(64, 8);
  mask.MarkRect(CRect(0, 0, 7, 7));
  const struct {
    uint32_t warpClass;
    bool depth, z32, tiles;
    uint32_t mode;
    RasterRoutine setup, walker, span;
  } cases[] = {
      {2, false, false, false, 0, WarpSetupX87, WarpWalkX87, WarpSpan16P5},
      {2, true, true, false, 0, WarpSetupC, WarpWalkC, WarpSpanZ32C},
      {4, true, false, true, 0, WarpSetupX87, WarpWalkX87Masked, WarpSpanZ16MMX},
      {4, false, false, true, 0, WarpSetupX87, WarpWalkX87, WarpSpan16MMX},
      {8, true, true, true, WARP_MODE_COPY_DEPTH, WarpSetupPII, WarpWalkPIIMasked, WarpSpanZ32CopyMMX},
      {8, true, true, false, 0, WarpSetupPII, WarpWalkPII, WarpSpanZ32MMX},
      {16, true, true, true, 0, WarpSetupK63D, WarpWalkK63DMasked, WarpSpanZ32K63D},
      {64, false, false, false, WARP_MODE_BILINEAR, WarpSetupPII, WarpWalkPII, WarpSpan16BilinearMMX},
      {64, false, false, false, 0, WarpSetupK63D, WarpWalkK63D, WarpSpan16K63D},
      {128, true, false, true, 0, WarpSetupPII, WarpWalkPIIMasked, WarpSpanZ16SSE2},
  };
  for (const auto& c : cases) {
    CWarpRasterizer warp;
    warp.SetProcessorClass(FeaturesOf(c.warpClass));
    if (c.tiles) warp.SetTileMask(mask);
    warp.SetDestination(c.depth ? nullptr : &dest16);
    warp.SetZBuffer(c.depth ? (c.z32 ? &z32 : &z16) : nullptr);
    warp.SetTexture(c.depth ? nullptr : &texture16);
    warp.SetDepthTexture(c.depth ? &texture32 : nullptr);
    warp.SelectRoutine(c.mode);
    EXPECT_EQ(RasterState.setupRoutine, c.setup) << RasterState.routineName;
    EXPECT_EQ(RasterState.edgeWalkerRoutine, c.walker) << RasterState.routineName;
    EXPECT_EQ(RasterState.spanRoutine, c.span) << RasterState.routineName;
  }
}

TEST(WarpVariants, TextureScalesFollowTheClass) {
  CMemorySurface face(512, 256, CPixelFormat(PIXEL_X8R8G8B8)), depth(1024, 1024, CPixelFormat(PIXEL_X8R8G8B8));
  CMemorySurface oddDepth(600, 100, CPixelFormat(PIXEL_X8R8G8B8));
  const struct {
    uint32_t warpClass;
    CSurface* surface;
    bool isDepth;
    float uScale, vScale;
    uint32_t shift;  // 0: not written
  } cases[] = {
      {1, &face, false, 512 * 256.0f, 256 * 256.0f, 0},
      {2, &face, false, 512 * 256.0f, 256 * 256.0f, 0},
      {4, &face, false, 512 * 2097152.0f, 256 * 2097152.0f, 6},
      {128, &face, false, 512 * 2097152.0f, 256 * 2097152.0f, 6},
      {2, &depth, true, 1024 * 256.0f, 1024 * 256.0f, 0},
      {8, &depth, true, 2147483648.0f, 2147483648.0f, 6},
      {16, &oddDepth, true, 600 * 2097152.0f, 100 * 16777216.0f, 6},
  };
  for (const auto& c : cases) {
    CWarpRasterizer warp;
    warp.SetProcessorClass(FeaturesOf(c.warpClass));
    WarpState.coordShift[0] = 0;
    if (c.isDepth)
      warp.SetDepthTexture(c.surface);
    else
      warp.SetTexture(c.surface);
    EXPECT_EQ(WarpState.uScale, c.uScale) << c.warpClass;
    EXPECT_EQ(WarpState.vScale, c.vScale) << c.warpClass;
    EXPECT_EQ(WarpState.coordShift[0], c.shift) << c.warpClass;
  }
}

// Draws the same things with the portable family and with one variant.
class WarpVariantDraw : public ::testing::Test {
 protected:
  // A texture whose texel holds y << 16 | face << 12 | x (32 bits; 24-bit
  // copies keep the low 8 bits of y) or face << 12 | y << 6 | x (16 bits, at
  // most 64 texels).
  static std::unique_ptr<CMemorySurface> IdTexture(int size, int bytes, uint32_t face) {
    auto texture = std::make_unique<CMemorySurface>(size, size, CPixelFormat(bytes == 2 ? PIXEL_R5G6B5 : PIXEL_X8R8G8B8));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        if (bytes == 2)
          static_cast<uint16_t*>(texture->pixels)[y * size + x] = uint16_t(face << 12 | y << 6 | x);
        else
          static_cast<uint32_t*>(texture->pixels)[y * size + x] = uint32_t(y) << 16 | face << 12 | uint32_t(x);
      }
    return texture;
  }

  struct Id {
    int face, u, v;
  };

  // Reads a pixel of a destination in the id layout of its depth.
  static Id IdAt(const CSurface& dest, int x, int y) {
    const uint8_t* p = static_cast<const uint8_t*>(dest.pixels) + y * dest.RowBytes() + x * dest.BytesPerPixel();
    switch (dest.BytesPerPixel()) {
      case 2: {
        const uint32_t value = *reinterpret_cast<const uint16_t*>(p);
        return {int(value >> 12), int(value & 63), int(value >> 6 & 63)};
      }
      case 3: return {p[1] >> 4 & 7, (p[0] | p[1] << 8) & 0x3FF, p[2]};
      default: {
        const uint32_t value = *reinterpret_cast<const uint32_t*>(p);
        return {int(value >> 12 & 7), int(value & 0x3FF), int(value >> 16 & 0x3FF)};
      }
    }
  }

  // Counts the pixels where `a` and `b` differ by more than one texel (in
  // either direction, around the texture's wrap). Where two faces meet, an
  // edge a hair's breadth apart may give a pixel to the neighbouring face:
  // that counts only when either texel lies off the seam.
  static int Mismatches(const CSurface& a, const CSurface& b, int size) {
    // Three bytes keep only the low 8 bits of v.
    const int vPeriod = a.BytesPerPixel() == 3 ? 256 : size;
    auto near = [](int p, int q, int period) {
      const int d = std::abs(p - q) % period;
      return std::min(d, period - d) <= 1;
    };
    auto onSeam = [&](const Id& id) { return near(id.u, 0, size) || near(id.v, 0, vPeriod) || near(id.u + 1, 0, size) ||
                                             near(id.v + 1, 0, vPeriod); };
    int bad = 0;
    for (uint32_t y = 0; y < a.height; ++y)
      for (uint32_t x = 0; x < a.width; ++x) {
        const Id p = IdAt(a, int(x), int(y)), q = IdAt(b, int(x), int(y));
        const bool same = p.face == q.face ? near(p.u, q.u, size) && near(p.v, q.v, vPeriod) : onSeam(p) && onSeam(q);
        if (!same) ++bad;
      }
    return bad;
  }

  // Pixels no face was drawn into (they keep the cleared face number 7).
  static int Uncovered(const CSurface& surface) {
    int count = 0;
    for (uint32_t y = 0; y < surface.height; ++y)
      for (uint32_t x = 0; x < surface.width; ++x) count += IdAt(surface, int(x), int(y)).face == 7;
    return count;
  }

  static void Clear(CSurface& surface) {
    std::memset(surface.pixels, 0xFF, size_t(surface.RowBytes()) * surface.height);
  }

  struct View {
    const char* name;
    C3DVector direction, up;
  };

  // The cube seen along `view`, drawn by one class into a cleared surface.
  static void DrawCube(uint32_t warpClass, CSurface& surface, CSurface* const (&faces)[6], int faceSize,
                       const View& view) {
    const int width = int(surface.width), height = int(surface.height);
    CCamera camera;
    const float centre[2] = {float(width) / 2.0f, float(height) / 2.0f};
    camera.SetProjectionCenter(centre);
    camera.SetViewportRect(CRect(0, 0, width - 1, height - 1));
    camera.SetFieldOfView(1.3f, width, height, 4, 3);
    camera.Frame().SetRotation(CFrame3D::Root(), CQuaternion(view.direction, view.up));
    Clear(surface);
    CWarpRasterizer warp;
    warp.SetProcessorClass(FeaturesOf(warpClass));
    CCubeMesh mesh;
    mesh.SetRenderer(&warp);
    mesh.SetFaceSize(faceSize);
    warp.SetClipRect(CRect(0, 0, width - 1, height - 1));
    warp.SetDestination(&surface);
    warp.SetZBuffer(nullptr);
    warp.BeginFrame();
    CSurface* drawn[6];
    std::copy(std::begin(faces), std::end(faces), drawn);
    mesh.Draw(camera, drawn);
    warp.EndFrame();
  }

  static constexpr View kViews[] = {
      {"axis", C3DVector(0, 0, 1), C3DVector(0, -1, 0)},
      {"corner", C3DVector(0.577f, -0.577f, 0.577f), C3DVector(0, -1, 0)},
      {"steep", C3DVector(0.05f, -0.99f, 0.1f), C3DVector(0, 0, 1)},
  };
};

struct Variant {
  uint32_t warpClass;
  int bytes;  // destination bytes per pixel
};
constexpr Variant kVariants[] = {{2, 2}, {4, 2}, {8, 2}, {8, 4}, {8, 3}, {16, 2}, {16, 4}, {16, 3},
                                 {64, 4}, {128, 2}, {128, 4}, {4, 4}};

CPixelFormat DestFormat(int bytes) {
  return CPixelFormat(bytes == 2 ? PIXEL_R5G6B5 : bytes == 3 ? PIXEL_R8G8B8 : PIXEL_X8R8G8B8);
}

TEST_F(WarpVariantDraw, EveryVariantDrawsTheCubeWithinATexelOfTheReference) {
  const int width = 320, height = 240;
  for (const Variant& variant : kVariants) {
    const int faceSize = variant.bytes == 2 ? 64 : 1024;
    const int texelBytes = variant.bytes == 2 ? 2 : 4;
    std::vector<std::unique_ptr<CMemorySurface>> textures;
    CSurface* faces[6];
    for (uint32_t f = 0; f < 6; ++f) {
      textures.push_back(IdTexture(faceSize, texelBytes, f));
      faces[f] = textures.back().get();
    }
    for (const View& view : kViews) {
      CMemorySurface reference(width, height, DestFormat(variant.bytes)), drawn(width, height, DestFormat(variant.bytes));
      DrawCube(1, reference, faces, faceSize, view);
      DrawCube(variant.warpClass, drawn, faces, faceSize, view);
      EXPECT_EQ(Uncovered(drawn), 0) << "class " << variant.warpClass << ", " << view.name;
      EXPECT_EQ(Mismatches(reference, drawn, faceSize), 0)
          << "class " << variant.warpClass << ", " << variant.bytes << " bytes, " << view.name;
    }
  }
}

// The 32-bit face copies fetch many texels per step (with the processor's
// gather where it has one); the 24-bit rows of the same family walk the
// same words one pixel at a time. Both must pick the very same texels.
TEST_F(WarpVariantDraw, ThirtyTwoBitCopiesPickTheTexelsOfTheWordWalk) {
  const int width = 333, height = 250;
  std::vector<std::unique_ptr<CMemorySurface>> textures;
  CSurface* faces[6];
  for (uint32_t f = 0; f < 6; ++f) {
    textures.push_back(IdTexture(1024, 4, f));
    faces[f] = textures.back().get();
  }
  for (uint32_t warpClass : {8u, 16u}) {
    for (const View& view : kViews) {
      CMemorySurface copied(width, height, DestFormat(4)), walked(width, height, DestFormat(3));
      DrawCube(warpClass, copied, faces, 1024, view);
      DrawCube(warpClass, walked, faces, 1024, view);
      int differ = 0;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const uint8_t* p = walked.Row(y) + 3 * x;
          differ += (reinterpret_cast<const uint32_t*>(copied.Row(y))[x] & 0xFFFFFF) != uint32_t(p[0] | p[1] << 8 | p[2] << 16);
        }
      }
      EXPECT_EQ(differ, 0) << "class " << warpClass << ", " << view.name;
    }
  }
}

// The face copies form a run of texel indices eight lanes at a time (the
// lanes past a segment's end are overwritten or never fetched) and fetch the
// run afterwards. At every screen size the game offers, at odd widths, and
// looking along an axis, into a corner, up and down, each pixel must be the
// very texel the 24-bit rows' word walk picks, one pixel at a time. Texels
// hold face << 20 | row << 10 | column, whole in 24 bits.
TEST_F(WarpVariantDraw, FaceCopiesMatchTheWordWalkAtEveryScreenSizeAndView) {
  std::vector<std::unique_ptr<CMemorySurface>> textures;
  CSurface* faces[6];
  for (uint32_t f = 0; f < 6; ++f) {
    textures.push_back(std::make_unique<CMemorySurface>(1024, 1024, CPixelFormat(PIXEL_X8R8G8B8)));
    auto* texels = static_cast<uint32_t*>(textures.back()->pixels);
    for (uint32_t i = 0; i < 1024u * 1024u; ++i) texels[i] = f << 20 | i;
    faces[f] = textures.back().get();
  }
  const struct {
    int width, height;
  } screens[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {333, 250}, {1023, 767}, {641, 479}};
  const View views[] = {
      kViews[0],
      kViews[1],
      kViews[2],
      {"up", C3DVector(0, -1, 0), C3DVector(0, 0, 1)},
      {"down", C3DVector(0, 1, 0), C3DVector(0, 0, 1)},
      {"up into a corner", C3DVector(0.4f, -0.8f, -0.45f), C3DVector(0, -1, 0)},
  };
  for (uint32_t warpClass : {WARP_CLASS_PII, WARP_CLASS_K63D, WARP_CLASS_PIV}) {
    for (const auto& screen : screens) {
      CMemorySurface copied(screen.width, screen.height, DestFormat(4));
      CMemorySurface walked(screen.width, screen.height, DestFormat(3));
      for (const View& view : views) {
        DrawCube(warpClass, copied, faces, 1024, view);
        DrawCube(warpClass, walked, faces, 1024, view);
        int differ = 0, uncovered = 0;
        for (int y = 0; y < screen.height; ++y) {
          for (int x = 0; x < screen.width; ++x) {
            const uint32_t pixel = reinterpret_cast<const uint32_t*>(copied.Row(y))[x] & 0xFFFFFF;
            const uint8_t* p = walked.Row(y) + 3 * x;
            differ += pixel != uint32_t(p[0] | p[1] << 8 | p[2] << 16);
            uncovered += (pixel >> 20) == 0xF;
          }
        }
        EXPECT_EQ(differ, 0) << "class " << warpClass << ", " << screen.width << "x" << screen.height << ", "
                             << view.name;
        EXPECT_EQ(uncovered, 0) << "class " << warpClass << ", " << screen.width << "x" << screen.height << ", "
                                << view.name;
      }
    }
  }
}

// A plane seen at an angle, from (0, 0) to (x1, y1).
std::vector<RasterVertex> SlantedQuad(float x1, float y1) {
  auto w = [](float x, float y) { return 1.0f + x * 0.004f + y * 0.001f; };
  auto uw = [](float x, float y) { return 0.1f + x * 0.0021f + y * 0.0002f; };
  auto vw = [](float x, float y) { return 0.05f + x * 0.0003f + y * 0.0019f; };
  std::vector<RasterVertex> quad;
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {x1, 0.0f}, {x1, y1}, {0.0f, y1}})
    quad.push_back(Corner(x, y, w(x, y), uw(x, y) / w(x, y), vw(x, y) / w(x, y)));
  return quad;
}

TEST_F(WarpVariantDraw, SegmentsOfEveryLengthStayWithinATexel) {
  // Spans of 31 to 97 pixels: the 32- and 64-pixel spans are where the
  // families cut their segments differently.
  auto texture32 = IdTexture(1024, 4, 1);
  auto texture16 = IdTexture(64, 2, 0);
  for (const Variant& variant : kVariants)
    for (int length : {31, 32, 33, 63, 64, 65, 96, 97}) {
      const std::vector<RasterVertex> quad = SlantedQuad(float(length), 16.0f);
      CSurface& texture = variant.bytes == 2 ? *texture16 : *texture32;
      CMemorySurface reference(length, 16, DestFormat(variant.bytes)), drawn(length, 16, DestFormat(variant.bytes));
      for (auto [surface, warpClass] : {std::pair{&reference, 1u}, {&drawn, variant.warpClass}}) {
        Clear(*surface);
        DrawPolygon(warpClass, *surface, texture, CRect(0, 0, length - 1, 15), WARP_MODE_PANORAMA, quad);
      }
      EXPECT_EQ(Uncovered(drawn), 0) << "class " << variant.warpClass << ", length " << length;
      EXPECT_EQ(Mismatches(reference, drawn, int(texture.width)), 0)
          << "class " << variant.warpClass << ", " << variant.bytes << " bytes, length " << length;
    }
}

// The face copies take a span's last pixels apart from its blocks (with
// masked gathers and stores where the processor has them). Spans cut by the
// clip at every length from one pixel to past three blocks must copy the
// texels the 24-bit word walk picks, and write nothing past their last
// pixel, even where the row ends at an unreadable page.
TEST_F(WarpVariantDraw, FaceCopiesOfEveryLengthEndAtTheirLastPixel) {
  constexpr uint32_t kUntouched = 0xDEADBEEF;
  constexpr int kHeight = 4;
  auto texture = IdTexture(1024, 4, 1);
  for (int margin : {0, 3})
    for (int length = 1; length <= 100; ++length) {
      const int width = length + margin;
      const size_t bytes = size_t(width) * kHeight * 4;
      GuardedBytes guarded(bytes);
      ASSERT_NE(guarded.AtTheEnd(bytes), nullptr);
      CMemorySurface copied(width, kHeight, DestFormat(4), guarded.AtTheEnd(bytes));
      std::fill_n(static_cast<uint32_t*>(copied.pixels), size_t(width) * kHeight, kUntouched);
      CMemorySurface walked(width, kHeight, DestFormat(3));
      const CRect clip(0, 0, length - 1, kHeight - 1);
      const std::vector<RasterVertex> quad = SlantedQuad(float(width + 1), float(kHeight));
      DrawPolygon(WARP_CLASS_PIV, copied, *texture, clip, WARP_MODE_PANORAMA, quad);
      DrawPolygon(WARP_CLASS_PIV, walked, *texture, clip, WARP_MODE_PANORAMA, quad);
      int differ = 0, pastTheEnd = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < width; ++x) {
          const uint32_t pixel = reinterpret_cast<const uint32_t*>(copied.Row(y))[x];
          const uint8_t* p = walked.Row(y) + 3 * x;
          if (x >= length)
            pastTheEnd += pixel != kUntouched;
          else
            differ += (pixel & 0xFFFFFF) != uint32_t(p[0] | p[1] << 8 | p[2] << 16);
        }
      EXPECT_EQ(differ, 0) << "length " << length << ", margin " << margin;
      EXPECT_EQ(pastTheEnd, 0) << "length " << length << ", margin " << margin;
    }
}

// A face seen straight on maps the screen to its texels linearly, so a
// straight line of the face must come out straight: every pixel shows the
// texel its centre falls in, but where the centre lies within a 64th of a
// texel of the texel's edge. Steps cut to 10.6 words fell up to half a
// texel short of each block's end, and the lines came out in waves.
TEST_F(WarpVariantDraw, WordFamiliesStepToTheExactTexelAcrossAFlatFace) {
  const int width = 300, height = 6;
  for (const Variant& variant : kVariants) {
    if (variant.warpClass < WARP_CLASS_MMX) continue;  // the 24.8 families step in 256ths
    const int size = variant.bytes == 2 ? 64 : 1024;
    auto texture = IdTexture(size, variant.bytes == 2 ? 2 : 4, 1);
    // Texels per pixel across and down: a magnified face, as the panorama's.
    const double across = variant.bytes == 2 ? 0.1734 : 0.6171, down = 0.3917;
    const double u0 = 0.37, v0 = 1.21;
    const float right = float((u0 + across * width) / size), bottom = float((v0 + down * height) / size);
    const float left = float(u0 / size), top = float(v0 / size);
    CMemorySurface dest(width, height, DestFormat(variant.bytes));
    DrawPolygon(variant.warpClass, dest, *texture, CRect(0, 0, width - 1, height - 1), WARP_MODE_PANORAMA,
                {Corner(0, 0, 1, left, top), Corner(float(width), 0, 1, right, top),
                 Corner(float(width), float(height), 1, right, bottom), Corner(0, float(height), 1, left, bottom)});
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const double u = u0 + across * (x + 0.5), v = v0 + down * (y + 0.5);
        auto nearEdge = [](double t) { return std::fabs(t - std::round(t)) < 1.0 / 64; };
        if (nearEdge(u) || nearEdge(v)) continue;
        const Id id = IdAt(dest, x, y);
        wrong += id.u != int(u) || id.v != int(v);
      }
    EXPECT_EQ(wrong, 0) << "class " << variant.warpClass << ", " << variant.bytes << " bytes";
  }
}

TEST_F(WarpVariantDraw, AFaceCoordinateOf1024WrapsToTexelZero) {
  auto texture = IdTexture(1024, 4, 0);
  CMemorySurface dest(8, 4, CPixelFormat(PIXEL_X8R8G8B8));
  DrawPolygon(WARP_CLASS_PIV, dest, *texture, CRect(0, 0, 7, 3), WARP_MODE_PANORAMA,
              {Corner(0, 0, 1, 1, 0.5f), Corner(8, 0, 1, 1, 0.5f), Corner(8, 4, 1, 1, 0.5f), Corner(0, 4, 1, 1, 0.5f)});
  for (int i = 0; i < 32; ++i) EXPECT_EQ(static_cast<uint32_t*>(dest.pixels)[i], 512u << 16) << i;
}

TEST_F(WarpVariantDraw, BilinearNeighboursStayOnTheLastRowAndColumn) {
  // The texture is zero but for its last row and last column; sampling at
  // texel centres (fraction one half) puts half of each neighbour in.
  const struct {
    int bytes;
    uint32_t edge, lastRow, beforeLast, corner;
  } cases[] = {
      {4, 0x00404040, 0x00404040, 0x00202020, 0x00404040},
      {2, 0x0821, 0x0821, 0x0000, 0x0821},  // one unit of each channel: halves round down
  };
  for (const auto& c : cases) {
    const CPixelFormat format(c.bytes == 2 ? PIXEL_R5G6B5 : PIXEL_X8R8G8B8);
    CMemorySurface texture(8, 8, format), dest(8, 8, format);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const uint32_t value = (x == 7 || y == 7) ? c.edge : 0;
        if (c.bytes == 2)
          static_cast<uint16_t*>(texture.pixels)[y * 8 + x] = uint16_t(value);
        else
          static_cast<uint32_t*>(texture.pixels)[y * 8 + x] = value;
      }
    DrawPolygon(WARP_CLASS_PIV, dest, texture, CRect(0, 0, 7, 7), WARP_MODE_BILINEAR,
                {Corner(0, 0, 1, 0, 0), Corner(8, 0, 1, 1, 0), Corner(8, 8, 1, 1, 1), Corner(0, 8, 1, 0, 1)});
    auto at = [&](int x, int y) {
      return c.bytes == 2 ? uint32_t(static_cast<uint16_t*>(dest.pixels)[y * 8 + x])
                          : static_cast<uint32_t*>(dest.pixels)[y * 8 + x];
    };
    EXPECT_EQ(at(3, 7), c.lastRow) << c.bytes;
    EXPECT_EQ(at(7, 3), c.lastRow) << c.bytes;
    EXPECT_EQ(at(7, 7), c.corner) << c.bytes;
    EXPECT_EQ(at(3, 6), c.beforeLast) << c.bytes;
    EXPECT_EQ(at(6, 3), c.beforeLast) << c.bytes;
  }
}

TEST_F(WarpVariantDraw, TileMaskedWalkersDrawOnlyDirtyTiles) {
  // Tiles of 16 pixels; the span covers tiles 30 to 35, of which 31 and 34
  // are dirty: two runs, each cut to its tile (and the last to the clip the
  // mask's bounds give).
  const int width = 1024, height = 32;
  CTileMask mask;
  mask.Init(width, height);
  mask.MarkRect(CRect(31 * 16, 4, 31 * 16 + 15, 20));
  mask.MarkRect(CRect(34 * 16 + 2, 4, 34 * 16 + 5, 20));
  CMemorySurface depthTexture(64, 64, CPixelFormat(PIXEL_X8R8G8B8));
  std::fill_n(static_cast<uint32_t*>(depthTexture.pixels), 64 * 64, 65536u);
  for (uint32_t warpClass : {WARP_CLASS_MMX, WARP_CLASS_PII, WARP_CLASS_K63D, WARP_CLASS_PIV}) {
    CMemorySurface zBuffer(width, height, CPixelFormat(PIXEL_D32));
    std::fill_n(static_cast<uint32_t*>(zBuffer.pixels), width * height, 0u);
    WarpState.depthPlaneA32 = WarpState.depthPlaneB32 = 0;
    WarpState.depthPlaneC32 = 1.0f / 1024;
    CWarpRasterizer warp;
    warp.SetProcessorClass(FeaturesOf(warpClass));
    warp.SetTileMask(mask);
    std::vector<RasterVertex> quad;
    for (auto [x, y] : {std::pair{30 * 16.0f, 0.0f}, {36 * 16.0f, 0.0f}, {36 * 16.0f, 32.0f}, {30 * 16.0f, 32.0f}})
      quad.push_back(Corner(x, y, 1, 0.25f, 0.25f));
    DrawWarpDepthPolygon(warp, zBuffer, depthTexture, 0, quad);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const bool dirtyRow = y >= 4 && y <= 20;
        const bool inside = dirtyRow && ((x >= 31 * 16 && x < 32 * 16) || (x >= 34 * 16 && x <= 34 * 16 + 5));
        ASSERT_EQ(static_cast<uint32_t*>(zBuffer.pixels)[y * width + x], inside ? 1024u : 0u)
            << "class " << warpClass << " at " << x << "," << y;
      }
  }
}

}  // namespace

namespace {

TEST(WarpVariantRows, EveryFamilyDrawsTheLastClipRowLikeAnyOther) {
  // The top vertex lies in the last clip row (row 9 after the half-pixel
  // shift): the portable and the processor-style set-ups both draw it.
  CMemorySurface texture(16, 16, CPixelFormat(PIXEL_R5G6B5));
  std::fill_n(static_cast<uint16_t*>(texture.pixels), 16 * 16, uint16_t(0x1234));
  for (uint32_t warpClass : kClasses) {
    CMemorySurface dest(16, 16, CPixelFormat(PIXEL_R5G6B5));
    std::fill_n(static_cast<uint16_t*>(dest.pixels), 16 * 16, uint16_t(0));
    DrawPolygon(warpClass, dest, texture, CRect(0, 0, 15, 9), WARP_MODE_PANORAMA,
                {Corner(8, 9.2f, 1, 0.5f, 0.5f), Corner(46, 20, 1, 0.5f, 0.5f), Corner(-30, 20, 1, 0.5f, 0.5f)});
    const auto* pixels = static_cast<const uint16_t*>(dest.pixels);
    int lastRow = 0, below = 0;
    for (int x = 0; x < 16; ++x) {
      lastRow += pixels[9 * 16 + x] != 0;
      below += pixels[10 * 16 + x] != 0;
    }
    EXPECT_GT(lastRow, 0) << "class " << warpClass;
    EXPECT_EQ(below, 0) << "class " << warpClass;
  }
}

}  // namespace

namespace {

TEST(WarpVariantDepth, DepthFactorsAreUnsignedAndZ16ShiftsTheProduct) {
  // A depth texel of 0xFFFF0000 is factor 65535 here (the portable Z32 span
  // reads -1); the plane gives d = 4 everywhere.
  CMemorySurface depthTexture(16, 16, CPixelFormat(PIXEL_X8R8G8B8));
  std::fill_n(static_cast<uint32_t*>(depthTexture.pixels), 16 * 16, 0xFFFF0000u);
  const struct {
    uint32_t warpClass;
    bool z32;
    uint32_t mode, expected;
  } cases[] = {
      {WARP_CLASS_MMX, true, 0, 65535u * 4},   {WARP_CLASS_MMX, false, 0, 3 + 10},
      {WARP_CLASS_PII, true, 0, 65535u * 4},   {WARP_CLASS_PII, true, WARP_MODE_COPY_DEPTH, 0xFFFF0000u},
      {WARP_CLASS_K63D, true, 0, 65535u * 4},  {WARP_CLASS_K63D, false, 0, 3 + 10},
      {WARP_CLASS_PIV, false, 0, 3 + 10},
  };
  for (const auto& c : cases) {
    WarpState.depthPlaneA32 = WarpState.depthPlaneB32 = WarpState.depthPlaneA16 = WarpState.depthPlaneB16 = 0;
    WarpState.depthPlaneC32 = WarpState.depthPlaneC16 = 0.25f;
    WarpState.depthBase16 = 10;
    CMemorySurface zBuffer(16, 4, CPixelFormat(c.z32 ? PIXEL_D32 : PIXEL_D16));
    std::memset(zBuffer.pixels, 0, size_t(zBuffer.RowBytes()) * 4);
    CWarpRasterizer warp;
    warp.SetProcessorClass(FeaturesOf(c.warpClass));
    warp.SetClipRect(CRect(0, 0, 15, 3));
    std::vector<RasterVertex> quad;
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {16.0f, 0.0f}, {16.0f, 4.0f}, {0.0f, 4.0f}})
      quad.push_back(Corner(x, y, 1, x / 16, y / 4));
    DrawWarpDepthPolygon(warp, zBuffer, depthTexture, c.mode, quad);
    for (int i = 0; i < 64; ++i) {
      const uint32_t z = c.z32 ? static_cast<uint32_t*>(zBuffer.pixels)[i] : static_cast<uint16_t*>(zBuffer.pixels)[i];
      ASSERT_EQ(z, c.expected) << RasterState.routineName << " pixel " << i;
    }
  }
}

}  // namespace
