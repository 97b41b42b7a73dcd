#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <iterator>
#include <vector>

#include "platform/d3d/SoftwareDevice.h"
#include "platform/system/CpuFeatures.h"

using namespace plat;

namespace {

constexpr int kSize = 32;
constexpr uint32_t kBackground = 0x00406080;

struct Frame {
  std::vector<uint32_t> pixels = std::vector<uint32_t>(kSize * kSize, kBackground);
  RenderTarget Target() { return {pixels.data(), kSize, kSize, kSize * 4, TargetLayout::Xrgb8888}; }
  uint32_t At(int x, int y) const { return pixels[y * kSize + x]; }
};

int ChannelOf(uint32_t pixel, int shift) { return static_cast<int>(pixel >> shift & 0xFF); }

// An 8 x 8 texture whose red rises by 32 a column and green by 32 a row:
// bilinear filtering with clamped addressing then gives red and green as
// straight functions of u and v, clamped at the outer texel centres.
DeviceTexture Gradient() {
  DeviceTexture texture(8, 8);
  uint32_t* texels = texture.Lock();
  for (uint32_t y = 0; y < 8; ++y) {
    for (uint32_t x = 0; x < 8; ++x) texels[y * 8 + x] = 0xFF000000 | (32 * x) << 16 | (32 * y) << 8 | 100;
  }
  texture.Unlock();
  return texture;
}

double Filtered(double coordinate) { return 32.0 * std::clamp(coordinate * 8 - 0.5, 0.0, 7.0); }

}  // namespace

// One textured, blended triangle of the exact spans against the same
// pixels worked out here from the plane equations: texture pairs and
// colours perspective-correct from rhw, the texture modulated by the vertex
// colour, blended by the vertex alpha over the frame.
TEST(SoftwareDevice, ATexturedBlendedTriangleMatchesItsAnalyticPixels) {
  Frame frame;
  SoftwareDevice device([&] { return frame.Target(); });
  device.SetExactSpans(true);
  const DeviceTexture texture = Gradient();
  device.SetTexture(0, &texture);
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device.SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device.SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device.SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device.SetRenderState(D3DRS_ZENABLE, 1);
  const TLVertex v[3] = {
      {2.3f, 2.1f, 0.2f, 1.0f, 0xC0FFFFFF, 0, 0.0f, 0.0f, 0, 0},
      {30.2f, 4.6f, 0.5f, 0.25f, 0x40FF8040, 0, 1.0f, 0.0f, 0, 0},
      {6.7f, 29.4f, 0.8f, 0.5f, 0x80FFFFFF, 0, 0.0f, 1.0f, 0, 0},
  };
  device.BeginScene();
  device.Clear(D3DCLEAR_ZBUFFER, 0, 1.0f);
  device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT);
  device.EndScene();

  const double area = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
  int inside = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const auto edge = [&](const TLVertex& a, const TLVertex& b) {
        return ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / area;
      };
      const double l0 = edge(v[1], v[2]), l1 = edge(v[2], v[0]), l2 = edge(v[0], v[1]);
      const double margin = std::min({l0, l1, l2});
      if (std::abs(margin) < 1e-4) continue;  // on an edge: the fill rule decides
      SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
      if (margin < 0) {
        EXPECT_EQ(frame.At(x, y), kBackground);
        continue;
      }
      ++inside;
      const double q = l0 * v[0].rhw + l1 * v[1].rhw + l2 * v[2].rhw;
      const auto correct = [&](double a0, double a1, double a2) {
        return (l0 * a0 * v[0].rhw + l1 * a1 * v[1].rhw + l2 * a2 * v[2].rhw) / q;
      };
      const double u = correct(v[0].u0, v[1].u0, v[2].u0);
      const double t = correct(v[0].v0, v[1].v0, v[2].v0);
      const auto diffuse = [&](int shift) {
        return correct(ChannelOf(v[0].diffuse, shift), ChannelOf(v[1].diffuse, shift), ChannelOf(v[2].diffuse, shift));
      };
      const double alpha = diffuse(24) / 255;
      const double texel[3] = {100, Filtered(t), Filtered(u)};  // blue, green, red
      for (int channel = 0; channel < 3; ++channel) {
        const int shift = channel * 8;
        const double source = texel[channel] * diffuse(shift) / 255;
        const double expected = source * alpha + ChannelOf(kBackground, shift) * (1 - alpha);
        EXPECT_NEAR(ChannelOf(frame.At(x, y), shift), expected, 1.0) << "channel shift " << shift;
      }
      const double z = l0 * v[0].z + l1 * v[1].z + l2 * v[2].z;
      EXPECT_NEAR(device.DepthAt(x, y), z, 1e-5);
    }
  }
  EXPECT_GT(inside, 250);
}

namespace {

// A flat rectangle of two triangles sharing their diagonal.
void DrawRectangle(IDevice3D& device, float left, float top, float right, float bottom, float z, uint32_t diffuse) {
  const TLVertex corners[4] = {{left, top, z, 1, diffuse},
                               {right, top, z, 1, diffuse},
                               {right, bottom, z, 1, diffuse},
                               {left, bottom, z, 1, diffuse}};
  const TLVertex list[6] = {corners[0], corners[1], corners[2], corners[2], corners[0], corners[3]};
  device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, list, 6, 0);
}

void SelectDiffuse(IDevice3D& device) {
  device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

}  // namespace

TEST(SoftwareDevice, SharedEdgesDrawEachPixelOnceAndAddsSaturate) {
  Frame frame;
  std::fill(frame.pixels.begin(), frame.pixels.end(), 0u);
  SoftwareDevice device([&] { return frame.Target(); });
  SelectDiffuse(device);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device.BeginScene();
  DrawRectangle(device, 0.0f, 0.0f, 32.0f, 32.0f, 0.5f, 0xFF101010);
  DrawRectangle(device, 0.0f, 0.0f, 16.0f, 16.0f, 0.5f, 0xFFF8F8F8);
  device.EndScene();
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const uint32_t expected = x < 16 && y < 16 ? 0x00FFFFFF : 0x00101010;
      ASSERT_EQ(frame.At(x, y), expected) << x << ", " << y;
    }
  }
}

TEST(SoftwareDevice, DepthPassesLessOrEqualAndTheAlphaTestDropsFragments) {
  struct Step {
    const char* what;
    float z;
    uint32_t diffuse;
    bool alphaTest;
    uint32_t expected;
  };
  const Step steps[] = {
      {"first draw", 0.5f, 0xFF0000FF, false, 0x000000FF},
      {"equal depth passes", 0.5f, 0xFF00FF00, false, 0x0000FF00},
      {"farther fails", 0.6f, 0xFFFF0000, false, 0x0000FF00},
      {"nearer passes", 0.4f, 0xFFFF0000, false, 0x00FF0000},
      {"alpha 0 fails GREATEREQUAL 1", 0.1f, 0x00FFFFFF, true, 0x00FF0000},
      {"depth past 1 is dropped", 1.5f, 0xFF00FFFF, false, 0x00FF0000},
  };
  Frame frame;
  SoftwareDevice device([&] { return frame.Target(); });
  SelectDiffuse(device);
  device.SetRenderState(D3DRS_ZENABLE, 1);
  device.SetRenderState(D3DRS_ALPHAREF, 1);
  device.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device.BeginScene();
  device.Clear(D3DCLEAR_ZBUFFER, 0, 1.0f);
  for (const Step& step : steps) {
    device.SetRenderState(D3DRS_ALPHATESTENABLE, step.alphaTest);
    DrawRectangle(device, 4.0f, 4.0f, 12.0f, 12.0f, step.z, step.diffuse);
    EXPECT_EQ(frame.At(8, 8), step.expected) << step.what;
  }
  device.EndScene();
  EXPECT_EQ(frame.At(20, 20), kBackground);
}

TEST(SoftwareDevice, SixteenBitTargetsAndTheViewportClip) {
  std::vector<uint16_t> pixels(kSize * kSize, 0);
  SoftwareDevice device([&] { return RenderTarget{pixels.data(), kSize, kSize, kSize * 2, TargetLayout::Rgb565}; });
  SelectDiffuse(device);
  device.SetViewport({8, 8, 4, 4});
  device.BeginScene();
  DrawRectangle(device, -100.0f, -100.0f, 100.0f, 100.0f, 0.5f, 0xFFFF8000);
  device.EndScene();
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool inside = x >= 8 && x < 12 && y >= 8 && y < 12;
      ASSERT_EQ(pixels[y * kSize + x], inside ? 0xFC00 : 0) << x << ", " << y;
    }
  }
}

namespace {

// A small generator of our own: the standard distributions differ between
// libraries, and these pictures must not.
class Numbers {
 public:
  uint32_t Next() {
    m_state = m_state * 1664525u + 1013904223u;
    return m_state >> 8;
  }
  float Between(float low, float high) { return low + (high - low) * static_cast<float>(Next() & 0xFFFF) / 65535.0f; }

 private:
  uint32_t m_state = 12345;
};

// FNV-1a over bytes.
uint64_t Hash(const void* data, size_t bytes, uint64_t hash = 14695981039346656037ull) {
  const auto* at = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < bytes; ++i) hash = (hash ^ at[i]) * 1099511628211ull;
  return hash;
}

enum class Sampling { kNone, kPoint, kLinear };

// Every blend, depth test, alpha test and stage operation the device knows,
// drawn one after another over random overlapping triangles (perspective,
// depth partly outside 0..1, texture pairs outside 0..1) into one frame.
uint64_t DrawEveryState(TargetLayout layout, Sampling sampling) {
  constexpr int kWidth = 48, kHeight = 40;
  const int bytes = layout == TargetLayout::Xrgb8888 ? 4 : 2;
  std::vector<uint8_t> pixels(kWidth * kHeight * bytes);
  Numbers numbers;
  for (uint8_t& byte : pixels) byte = static_cast<uint8_t>(numbers.Next());
  SoftwareDevice device([&] { return RenderTarget{pixels.data(), kWidth, kHeight, kWidth * bytes, layout}; });
  device.SetExactSpans(true);
  DeviceTexture square(16, 16), odd(12, 10);
  for (DeviceTexture* texture : {&square, &odd}) {
    uint32_t* texels = texture->Lock();
    for (uint32_t i = 0; i < texture->Width() * texture->Height(); ++i) texels[i] = numbers.Next() * 2654435761u;
  }
  device.SetTextureStageState(0, D3DTSS_MAGFILTER, sampling == Sampling::kLinear ? D3DTFG_LINEAR : D3DTFG_POINT);
  device.SetRenderState(D3DRS_TEXTUREFACTOR, 0xA0C08040);
  device.BeginScene();
  device.Clear(D3DCLEAR_ZBUFFER | D3DCLEAR_TARGET, 0x80336699, 0.75f);
  device.SetViewport({2, 1, 44, 37});
  const uint32_t blends[][2] = {{D3DBLEND_ONE, D3DBLEND_ZERO},           {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                {D3DBLEND_ONE, D3DBLEND_ONE},            {D3DBLEND_BOTHSRCALPHA, D3DBLEND_ONE},
                                {D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ONE}, {D3DBLEND_ONE, D3DBLEND_INVSRCALPHA},
                                {D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR}, {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVSRCCOLOR}};
  const uint32_t operations[][3] = {{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE},
                                    {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT},
                                    {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE},
                                    {D3DTOP_MODULATE2X, D3DTA_TFACTOR, D3DTA_TEXTURE},
                                    {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE}};
  const uint32_t depthTests[] = {D3DCMP_LESSEQUAL, D3DCMP_GREATER, D3DCMP_ALWAYS};
  int draw = 0;
  for (bool blend : {false, true}) {
    for (const auto& factors : blends) {
      for (int depth = -1; depth < 3; ++depth) {
        const auto& operation = operations[draw % 5];
        const auto& alphaOperation = operations[(draw + 2) % 5];
        device.SetTexture(0, sampling == Sampling::kNone ? nullptr : draw % 3 == 0 ? &odd : &square);
        device.SetTextureStageState(0, D3DTSS_ADDRESSU, draw % 2 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
        device.SetTextureStageState(0, D3DTSS_ADDRESSV, draw % 4 < 2 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
        device.SetTextureStageState(0, D3DTSS_COLOROP, operation[0]);
        device.SetTextureStageState(0, D3DTSS_COLORARG1, operation[1]);
        device.SetTextureStageState(0, D3DTSS_COLORARG2, operation[2]);
        device.SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOperation[0]);
        device.SetTextureStageState(0, D3DTSS_ALPHAARG1, alphaOperation[1]);
        device.SetTextureStageState(0, D3DTSS_ALPHAARG2, alphaOperation[2]);
        device.SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
        device.SetRenderState(D3DRS_SRCBLEND, factors[0]);
        device.SetRenderState(D3DRS_DESTBLEND, factors[1]);
        device.SetRenderState(D3DRS_ZENABLE, depth >= 0);
        device.SetRenderState(D3DRS_ZFUNC, depthTests[std::max(depth, 0)]);
        device.SetRenderState(D3DRS_ZWRITEENABLE, depth != 1);
        device.SetRenderState(D3DRS_ALPHATESTENABLE, draw % 3 == 1);
        device.SetRenderState(D3DRS_ALPHAREF, 0x60);
        device.SetRenderState(D3DRS_ALPHAFUNC, draw % 2 ? D3DCMP_GREATEREQUAL : D3DCMP_LESS);
        TLVertex triangles[6];
        for (TLVertex& v : triangles) {
          v = {numbers.Between(-8, 56), numbers.Between(-8, 48), numbers.Between(-0.1f, 1.1f), numbers.Between(0.25f, 1),
               numbers.Next() * 2654435761u, 0, numbers.Between(-1, 3), numbers.Between(-1, 3)};
        }
        device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, triangles, 6, 0);
        ++draw;
      }
    }
  }
  device.EndScene();
  uint64_t hash = Hash(pixels.data(), pixels.size());
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const float depth = device.DepthAt(x, y);
      hash = Hash(&depth, sizeof depth, hash);
    }
  }
  return hash;
}

}  // namespace

// The pixels and depths of every state combination, per target layout and
// filter, as the exact spans have always drawn them: a faster exact path
// must give these very bits.
TEST(SoftwareDevice, EveryStateCombinationDrawsTheSameBits) {
  struct Case {
    TargetLayout layout;
    Sampling sampling;
    uint64_t hash;
  };
  const Case cases[] = {
      {TargetLayout::Xrgb8888, Sampling::kNone, 0x243A4D38DAA48B8Dull},
      {TargetLayout::Xrgb8888, Sampling::kPoint, 0x0413BA0EE88009A6ull},
      {TargetLayout::Xrgb8888, Sampling::kLinear, 0x3E06BE87FFC144BEull},
      {TargetLayout::Rgb565, Sampling::kNone, 0xF4ABCC61E4D54BA4ull},
      {TargetLayout::Rgb565, Sampling::kPoint, 0x67F9DBB8D677235Eull},
      {TargetLayout::Rgb565, Sampling::kLinear, 0x25524553B52193B9ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DrawEveryState(c.layout, c.sampling), c.hash)
        << "layout " << int(c.layout) << ", sampling " << int(c.sampling);
  }
}

namespace {

// Distance along a cycle of 32 texels: 0 to 16 and back, one level a texel.
uint32_t Cycle(uint32_t i) { return i % 32 < 16 ? i % 32 : 32 - i % 32; }

// A 32 x 32 texture whose colour channels change by at most one level
// from a texel to its neighbours, across the wrap too, and whose alpha is
// the same throughout: where the two kinds of span pick neighbouring
// texels the colour moves by one level, and the blend by none.
DeviceTexture Smooth() {
  DeviceTexture texture(32, 32);
  uint32_t* texels = texture.Lock();
  for (uint32_t y = 0; y < 32; ++y) {
    for (uint32_t x = 0; x < 32; ++x) {
      texels[y * 32 + x] = 0xB0000000 | (100 + Cycle(x)) << 16 | (60 + Cycle(y)) << 8 | (200 - Cycle(x));
    }
  }
  texture.Unlock();
  return texture;
}

// One state the integer spans draw.
struct IntegerState {
  uint32_t colorOp, colorArg1, colorArg2;
  uint32_t alphaOp, alphaArg1, alphaArg2;
  uint32_t sourceBlend, destinationBlend;  // both ONE and ZERO: no blend
  uint32_t depthTest;                      // 0: none
  bool alphaTest;
};

struct Picture {
  std::vector<uint8_t> pixels;
  std::vector<float> depths;
};

constexpr int kPictureWidth = 64, kPictureHeight = 48;

// The spans a picture is drawn with.
enum class Spans { kExact, kPairs, kFastest };

// How a picture is drawn: its target, filter, addressing, spans and alpha
// test reference.
struct Drawing {
  TargetLayout layout;
  bool linear;
  bool wrap;
  Spans spans;
  uint32_t alphaRef;
};

// The device set to `state` over a random frame, its depths cleared to 0.75.
void SetUp(SoftwareDevice& device, const IntegerState& state, const DeviceTexture& texture, const Drawing& drawing) {
  device.SetExactSpans(drawing.spans == Spans::kExact);
  device.SetEightPixelSpans(drawing.spans == Spans::kFastest);
  device.SetTexture(0, &texture);
  device.SetTextureStageState(0, D3DTSS_MAGFILTER, drawing.linear ? D3DTFG_LINEAR : D3DTFG_POINT);
  const uint32_t addressing = drawing.wrap ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
  device.SetTextureStageState(0, D3DTSS_ADDRESSU, addressing);
  device.SetTextureStageState(0, D3DTSS_ADDRESSV, addressing);
  device.SetTextureStageState(0, D3DTSS_COLOROP, state.colorOp);
  device.SetTextureStageState(0, D3DTSS_COLORARG1, state.colorArg1);
  device.SetTextureStageState(0, D3DTSS_COLORARG2, state.colorArg2);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, state.alphaOp);
  device.SetTextureStageState(0, D3DTSS_ALPHAARG1, state.alphaArg1);
  device.SetTextureStageState(0, D3DTSS_ALPHAARG2, state.alphaArg2);
  const bool blend = state.sourceBlend != D3DBLEND_ONE || state.destinationBlend != D3DBLEND_ZERO;
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
  device.SetRenderState(D3DRS_SRCBLEND, state.sourceBlend);
  device.SetRenderState(D3DRS_DESTBLEND, state.destinationBlend);
  device.SetRenderState(D3DRS_ZENABLE, state.depthTest != 0);
  device.SetRenderState(D3DRS_ZFUNC, state.depthTest);
  device.SetRenderState(D3DRS_ZWRITEENABLE, state.depthTest != D3DCMP_GREATER);
  device.SetRenderState(D3DRS_ALPHATESTENABLE, state.alphaTest);
  device.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  device.SetRenderState(D3DRS_ALPHAREF, drawing.alphaRef);
  device.SetRenderState(D3DRS_TEXTUREFACTOR, 0xA0C08040);
  device.BeginScene();
  device.Clear(D3DCLEAR_ZBUFFER, 0, 0.75f);
}

// A picture of `width` x `height` over random bytes, drawn by `draw` on a
// device set up for `state`, with the depths it leaves.
template <typename Draw>
Picture DrawPicture(const IntegerState& state, const DeviceTexture& texture, const Drawing& drawing, int width,
                    int height, Numbers& numbers, Draw draw) {
  const int bytes = drawing.layout == TargetLayout::Xrgb8888 ? 4 : 2;
  Picture picture{std::vector<uint8_t>(static_cast<size_t>(width * height * bytes)), {}};
  for (uint8_t& byte : picture.pixels) byte = static_cast<uint8_t>(numbers.Next());
  const RenderTarget target{picture.pixels.data(), width, height, width * bytes, drawing.layout};
  SoftwareDevice device([&] { return target; });
  SetUp(device, state, texture, drawing);
  draw(device);
  device.EndScene();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.depths.push_back(device.DepthAt(x, y));
  }
  return picture;
}

// Random triangles of the state over a random frame with `texture`;
// `alphaRef` is the alpha test's reference.
Picture DrawIntegerState(const IntegerState& state, const DeviceTexture& texture, TargetLayout layout, bool linear,
                         bool wrap, Spans spans, uint32_t alphaRef, uint32_t seed) {
  Numbers numbers;
  for (uint32_t i = 0; i < seed; ++i) numbers.Next();
  const Drawing drawing{layout, linear, wrap, spans, alphaRef};
  return DrawPicture(state, texture, drawing, kPictureWidth, kPictureHeight, numbers, [&](SoftwareDevice& device) {
    TLVertex triangles[9];
    for (TLVertex& v : triangles) {
      v = {numbers.Between(-8, 72), numbers.Between(-8, 56), numbers.Between(-0.1f, 1.1f), numbers.Between(0.5f, 1),
           0x70707070 + (numbers.Next() & 0x1F1F1F1F), 0, numbers.Between(-0.5f, 1.5f), numbers.Between(-0.5f, 1.5f)};
    }
    // The alpha test's margin holds for one triangle: a pixel of several
    // could take one triangle's decision from each reference.
    device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, triangles, state.alphaTest ? 3 : 9, 0);
  });
}

// The channels of a pixel in the steps of its layout.
std::vector<int> Channels(const Picture& picture, int pixel, TargetLayout layout) {
  if (layout == TargetLayout::Xrgb8888) {
    const uint8_t* at = &picture.pixels[pixel * 4];
    return {at[0], at[1], at[2], at[3]};
  }
  const int value = picture.pixels[pixel * 2] | picture.pixels[pixel * 2 + 1] << 8;
  return {value >> 11, value >> 5 & 63, value & 31};
}

bool Near(const Picture& a, const Picture& b, int pixel, TargetLayout layout, int tolerance) {
  if (a.depths[pixel] != b.depths[pixel]) return false;
  const std::vector<int> ca = Channels(a, pixel, layout), cb = Channels(b, pixel, layout);
  for (size_t c = 0; c < ca.size(); ++c) {
    if (std::abs(ca[c] - cb[c]) > tolerance) return false;
  }
  return true;
}

}  // namespace

// The states of the tests below, and their alpha test's reference.
const IntegerState kIntegerStates[] = {
    {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
     D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DCMP_LESSEQUAL, false},
    {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
     D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, true},
    {D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
     D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DCMP_GREATER, true},
    {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE,
     D3DBLEND_ONE, D3DBLEND_ZERO, D3DCMP_LESSEQUAL, false},
    {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE,
     D3DBLEND_ONE, D3DBLEND_ZERO, 0, true},
    {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
     D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DCMP_ALWAYS, false},
};

// Further states: the sprites' (premultiplied, and modulated by the texture
// factor) and the other depth tests. Random triangles minify the texture
// too steeply for the levels to hold everywhere in these, so the spans of
// every width below hold them to the levels, and random triangles to the
// pairs' bits.
const IntegerState kFurtherStates[] = {
    // A premultiplied sprite: the texel over the target whole.
    {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT,
     D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, D3DCMP_LESSEQUAL, false},
    // A translucent sprite: the texel by the texture factor.
    {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR,
     D3DBLEND_BOTHSRCALPHA, D3DBLEND_INVSRCALPHA, D3DCMP_LESS, true},
    {D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE,
     D3DBLEND_ONE, D3DBLEND_ZERO, D3DCMP_NOTEQUAL, false},
    {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE,
     D3DBLEND_ONE, D3DBLEND_INVSRCALPHA, D3DCMP_GREATEREQUAL, false},
    {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
     D3DBLEND_ONE, D3DBLEND_ZERO, D3DCMP_EQUAL, false},
    {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE,
     D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DCMP_NEVER, false},
};
constexpr uint32_t kAlphaRef = 0x90;

std::vector<IntegerState> EveryIntegerState() {
  std::vector<IntegerState> states(std::begin(kIntegerStates), std::end(kIntegerStates));
  states.insert(states.end(), std::begin(kFurtherStates), std::end(kFurtherStates));
  return states;
}

// Every state the integer spans draw, drawn by them and by the exact spans
// over the same random frames. Each pixel is within two levels of the
// exact one per channel in 32-bit targets and within one step of its 5- or
// 6-bit channel in 16-bit targets, and each depth is the same. The alpha
// test decides as the exact spans do, except where the alpha is within two
// levels of the reference: there the pixel matches the exact spans with
// the reference two levels lower or two levels higher. The levels hold
// for colours that change gently: texels a level from their neighbours,
// vertex colours within 32 levels of each other and w changing at most
// twofold over a triangle; straight lines between the knots stray further
// where colours change steeply under strong perspective.
TEST(SoftwareDevice, IntegerSpansStayWithinLevelsOfTheExactOnes) {
  const DeviceTexture texture = Smooth();
  uint32_t seed = 0;
  int differing = 0;  // pixels the two kinds of span draw apart: the integer spans did draw
  for (TargetLayout layout : {TargetLayout::Xrgb8888, TargetLayout::Rgb565}) {
    const int tolerance = layout == TargetLayout::Xrgb8888 ? 2 : 1;
    for (bool linear : {false, true}) {
      for (bool wrap : {true, false}) {
        for (const IntegerState& state : kIntegerStates) {
          for (int round = 0; round < 8; ++round, seed += 97) {
            SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", linear " << linear << ", wrap " << wrap
                                            << ", state " << (&state - kIntegerStates) << ", seed " << seed);
            const Picture fast =
                DrawIntegerState(state, texture, layout, linear, wrap, Spans::kFastest, kAlphaRef, seed);
            const Picture lower =
                DrawIntegerState(state, texture, layout, linear, wrap, Spans::kExact, kAlphaRef - 2, seed);
            const Picture higher =
                DrawIntegerState(state, texture, layout, linear, wrap, Spans::kExact, kAlphaRef + 2, seed);
            for (int pixel = 0; pixel < kPictureWidth * kPictureHeight; ++pixel) {
              ASSERT_TRUE(Near(fast, lower, pixel, layout, tolerance) || Near(fast, higher, pixel, layout, tolerance))
                  << "pixel " << pixel % kPictureWidth << ", " << pixel / kPictureWidth << ": "
                  << testing::PrintToString(Channels(fast, pixel, layout)) << " depth " << fast.depths[pixel]
                  << ", exactly " << testing::PrintToString(Channels(lower, pixel, layout)) << " depth "
                  << lower.depths[pixel];
              differing += !Near(fast, lower, pixel, layout, 0);
            }
          }
        }
      }
    }
  }
  EXPECT_GT(differing, 0);
}

namespace {

// A 32 x 32 texture of noise whose alpha is full in the left half: the
// blend is left out where all eight fragments are opaque.
DeviceTexture Noise() {
  DeviceTexture texture(32, 32);
  uint32_t* texels = texture.Lock();
  Numbers numbers;
  for (uint32_t i = 0; i < 32 * 32; ++i)
    texels[i] = (numbers.Next() << 8 ^ numbers.Next()) | (i % 32 < 16 ? 0xFF000000 : 0);
  texture.Unlock();
  return texture;
}

}  // namespace

// The integer spans eight pixels at a time, where the processor has them,
// give the very bits of the pairs: over smooth and noisy textures, in every
// state, layout, filter and addressing.
TEST(SoftwareDevice, EightPixelSpansDrawThePairsBits) {
  if (!HasAvx2()) GTEST_SKIP() << "no AVX2";
  const DeviceTexture textures[] = {Smooth(), Noise()};
  const std::vector<IntegerState> states = EveryIntegerState();
  uint32_t seed = 0;
  for (TargetLayout layout : {TargetLayout::Xrgb8888, TargetLayout::Rgb565}) {
    for (bool linear : {false, true}) {
      for (bool wrap : {true, false}) {
        for (const IntegerState& state : states) {
          for (int round = 0; round < 8; ++round, seed += 97) {
            const DeviceTexture& texture = textures[round % 2];
            SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", linear " << linear << ", wrap " << wrap
                                            << ", state " << (&state - states.data()) << ", seed " << seed);
            const Picture eight =
                DrawIntegerState(state, texture, layout, linear, wrap, Spans::kFastest, kAlphaRef, seed);
            const Picture pairs =
                DrawIntegerState(state, texture, layout, linear, wrap, Spans::kPairs, kAlphaRef, seed);
            ASSERT_EQ(eight.pixels, pairs.pixels);
            ASSERT_EQ(eight.depths, pairs.depths);
          }
        }
      }
    }
  }
}

namespace {

constexpr int kStripsWidth = 48, kStripsHeight = 40;

// One row of a strip: pixels `left` to `left + width - 1` of row `y`, at
// depths along the plane z = `z0` + `zStep` * x.
void DrawStrip(SoftwareDevice& device, int left, int width, int y, float z0, float zStep) {
  const auto corner = [&](float x, float cornerY, float u, float v) {
    return TLVertex{x, cornerY, z0 + zStep * x, 1.0f - x / 200.0f, 0x80A0C0E0u + (static_cast<uint32_t>(y) << 2), 0, u,
                    v};
  };
  const float x0 = static_cast<float>(left) - 0.5f, x1 = static_cast<float>(left + width) - 0.5f;
  const float y0 = static_cast<float>(y) - 0.5f, y1 = static_cast<float>(y) + 0.5f;
  const float u0 = 0.03f * static_cast<float>(y), u1 = u0 + 0.04f * static_cast<float>(width);
  const TLVertex quad[6] = {corner(x0, y0, u0, 0.1f), corner(x1, y0, u1, 0.2f), corner(x1, y1, u1, 0.3f),
                            corner(x1, y1, u1, 0.3f), corner(x0, y1, u0, 0.2f), corner(x0, y0, u0, 0.1f)};
  device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, quad, 6, 0);
}

// Rows of every width from 1 to 17 pixels, each inside the target, past its
// left edge and past its right edge, then again inside a viewport that
// clips them on both sides. The state draws them over a first layer whose
// depths fall to the right (drawn without depth or alpha test), with depths
// that rise to the right, so that the depth decision changes within a row
// at a place that moves from row to row; every third row lies at the first
// layer's very depths, for the tests of equal depths.
void DrawStrips(SoftwareDevice& device, const IntegerState& state) {
  const auto drawRows = [&](int top) {
    for (int width = 1; width <= 17; ++width) {
      const int y = top + width - 1;
      device.SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
      device.SetRenderState(D3DRS_ZWRITEENABLE, 1);
      device.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
      for (int left : {-4, 18, 40}) DrawStrip(device, left, width, y, 0.9f, -0.8f / kStripsWidth);
      device.SetRenderState(D3DRS_ZFUNC, state.depthTest);
      device.SetRenderState(D3DRS_ZWRITEENABLE, state.depthTest != D3DCMP_GREATER);
      device.SetRenderState(D3DRS_ALPHATESTENABLE, state.alphaTest);
      const bool equal = width % 3 == 0;
      const float z0 = equal ? 0.9f : 0.1f + 0.03f * static_cast<float>(width - 9);
      for (int left : {-4, 18, 40}) DrawStrip(device, left, width, y, z0, (equal ? -0.8f : 0.8f) / kStripsWidth);
    }
  };
  drawRows(0);
  device.SetViewport({3, 20, 40, 17});
  drawRows(20);
}

}  // namespace

// The integer spans at every width a stretch of eight or sixteen can end
// at, cut at the target's edges and at a viewport's, over depths that pass
// and fail within a row, in every state the integer spans draw: each pixel
// within levels of the exact spans (as IntegerSpansStayWithinLevelsOfTheExactOnes
// holds them) with the same depths, and the eight-pixel spans, where the
// processor has them, with the pairs' very bits over a noisy texture.
TEST(SoftwareDevice, SpansOfEveryWidthAndClipMatchTheExactOnes) {
  const DeviceTexture smooth = Smooth(), noise = Noise();
  const std::vector<IntegerState> states = EveryIntegerState();
  for (TargetLayout layout : {TargetLayout::Xrgb8888, TargetLayout::Rgb565}) {
    const int tolerance = layout == TargetLayout::Xrgb8888 ? 2 : 1;
    for (bool linear : {false, true}) {
      for (bool wrap : {true, false}) {
        for (const IntegerState& state : states) {
          SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", linear " << linear << ", wrap " << wrap
                                          << ", state " << (&state - states.data()));
          const auto draw = [&](const DeviceTexture& texture, Spans spans, uint32_t alphaRef) {
            Numbers numbers;
            return DrawPicture(state, texture, {layout, linear, wrap, spans, alphaRef}, kStripsWidth, kStripsHeight,
                               numbers, [&](SoftwareDevice& device) { DrawStrips(device, state); });
          };
          const Picture fast = draw(smooth, Spans::kFastest, kAlphaRef);
          const Picture lower = draw(smooth, Spans::kExact, kAlphaRef - 2);
          const Picture higher = draw(smooth, Spans::kExact, kAlphaRef + 2);
          for (int pixel = 0; pixel < kStripsWidth * kStripsHeight; ++pixel) {
            ASSERT_TRUE(Near(fast, lower, pixel, layout, tolerance) || Near(fast, higher, pixel, layout, tolerance))
                << "pixel " << pixel % kStripsWidth << ", " << pixel / kStripsWidth << ": "
                << testing::PrintToString(Channels(fast, pixel, layout)) << " depth " << fast.depths[pixel]
                << ", exactly " << testing::PrintToString(Channels(lower, pixel, layout)) << " depth "
                << lower.depths[pixel];
          }
          if (!HasAvx2()) continue;
          const Picture eight = draw(noise, Spans::kFastest, kAlphaRef);
          const Picture pairs = draw(noise, Spans::kPairs, kAlphaRef);
          ASSERT_EQ(eight.pixels, pairs.pixels);
          ASSERT_EQ(eight.depths, pairs.depths);
        }
      }
    }
  }
}

// A clear of every width from 1 to 33 pixels, at every start of a row of
// eight, sets the colour (and the depth) inside the viewport alone and
// keeps the top byte of each 32-bit pixel it sets.
TEST(SoftwareDevice, ClearsFillTheViewportOfEveryWidthAndKeepTheTopByte) {
  constexpr int kWidth = 48, kHeight = 3;
  for (TargetLayout layout : {TargetLayout::Xrgb8888, TargetLayout::Rgb565}) {
    const int bytes = layout == TargetLayout::Xrgb8888 ? 4 : 2;
    for (int width = 1; width <= 33; ++width) {
      for (int left = 0; left < 8; ++left) {
        SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", width " << width << ", left " << left);
        std::vector<uint8_t> pixels(kWidth * kHeight * bytes);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 + 11);
        const std::vector<uint8_t> before = pixels;
        SoftwareDevice device([&] { return RenderTarget{pixels.data(), kWidth, kHeight, kWidth * bytes, layout}; });
        device.SetViewport({left, 1, width, 1});
        device.Clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x12345678, 0.25f);
        for (int y = 0; y < kHeight; ++y) {
          for (int x = 0; x < kWidth; ++x) {
            const bool inside = y == 1 && x >= left && x < left + width;
            const size_t at = static_cast<size_t>((y * kWidth + x) * bytes);
            ASSERT_EQ(device.DepthAt(x, y), inside ? 0.25f : 1.0f) << x << ", " << y;
            if (!inside) {
              ASSERT_TRUE(std::equal(&pixels[at], &pixels[at] + bytes, &before[at])) << x << ", " << y;
            } else if (layout == TargetLayout::Xrgb8888) {
              const uint8_t expected[4] = {0x78, 0x56, 0x34, before[at + 3]};
              ASSERT_TRUE(std::equal(expected, expected + 4, &pixels[at])) << x << ", " << y;
            } else {
              ASSERT_EQ(pixels[at] | pixels[at + 1] << 8, (0x34 >> 3) << 11 | (0x56 >> 2) << 5 | (0x78 >> 3)) << x;
            }
          }
        }
      }
    }
  }
}

namespace {

constexpr int kSetUpWidth = 48, kSetUpHeight = 40;

// A triangle's corners by position alone; the rest is filled in per draw.
struct Corners {
  float x[3];
  float y[3];
};

// Triangles that try the set-up: named lists of them, and where the list is
// a mesh whose triangles share their edges, the convex outline they fill.
struct TriangleCase {
  const char* name;
  std::vector<Corners> triangles;
  std::vector<std::pair<float, float>> outline;  // a mesh's convex outline, in turn; empty for the rest
};

// The edge function of a corner pair in double, and the top-left rule
// that gives a pixel centre on an edge to exactly one of the two triangles
// sharing it.
double EdgeAt(float fromX, float fromY, float toX, float toY, double x, double y) {
  const double a = -(static_cast<double>(toY) - fromY), b = static_cast<double>(toX) - fromX;
  const double c = -(a * fromX + b * fromY);
  return a * x + b * y + c;
}

bool OwnsEdge(float fromX, float fromY, float toX, float toY) {
  const double a = -(static_cast<double>(toY) - fromY), b = static_cast<double>(toX) - fromX;
  return a > 0 || (a == 0 && b > 0);
}

// Whether pixel (x, y) is inside the triangle: every edge, walked with the
// triangle turned clockwise on the screen, holds the centre on its inner
// side, or on the edge where the edge owns it.
bool Covers(const Corners& t, int x, int y) {
  int order[3] = {0, 1, 2};
  double area = EdgeAt(t.x[0], t.y[0], t.x[1], t.y[1], t.x[2], t.y[2]);
  if (area < 0) {
    std::swap(order[1], order[2]);
    area = -area;
  }
  if (!(area > 0)) return false;
  for (int e = 0; e < 3; ++e) {
    const int from = order[(e + 1) % 3], to = order[(e + 2) % 3];
    const double w = EdgeAt(t.x[from], t.y[from], t.x[to], t.y[to], x, y);
    if (!(w > 0 || (w == 0 && OwnsEdge(t.x[from], t.y[from], t.x[to], t.y[to])))) return false;
  }
  return true;
}

// Whether (x, y) lies strictly inside a convex outline.
bool StrictlyInside(const std::vector<std::pair<float, float>>& outline, int x, int y) {
  int sides[2] = {0, 0};
  for (size_t i = 0; i < outline.size(); ++i) {
    const auto [fromX, fromY] = outline[i];
    const auto [toX, toY] = outline[(i + 1) % outline.size()];
    const double w = EdgeAt(fromX, fromY, toX, toY, x, y);
    if (w == 0) return false;
    ++sides[w > 0];
  }
  return sides[0] == 0 || sides[1] == 0;
}

// A fan of `count` triangles around (cx, cy) on a circle of `radius`,
// its corners at whole or half coordinates so that edges run through pixel
// centres.
TriangleCase Fan(const char* name, float cx, float cy, float radius, int count) {
  TriangleCase fan{name, {}, {}};
  for (int i = 0; i < count; ++i) {
    const double angle = 2 * 3.14159265358979 * i / count;
    fan.outline.emplace_back(cx + static_cast<float>(std::round(radius * std::cos(angle) * 2) / 2),
                             cy + static_cast<float>(std::round(radius * std::sin(angle) * 2) / 2));
  }
  for (int i = 0; i < count; ++i) {
    const auto [x1, y1] = fan.outline[i];
    const auto [x2, y2] = fan.outline[(i + 1) % count];
    fan.triangles.push_back({{cx, x1, x2}, {cy, y1, y2}});
  }
  return fan;
}

// A grid of `columns` x `rows` cells from (x0, y0), each cut along a
// diagonal that alternates, every corner nudged by `jitter`.
TriangleCase Grid(const char* name, float x0, float y0, float cell, int columns, int rows, float jitter) {
  const auto at = [&](int i, int j, int axis) {
    const bool inner = i > 0 && i < columns && j > 0 && j < rows;
    const float nudge = inner ? jitter * static_cast<float>((i * 7 + j * 3) % 5 - 2) : 0.0f;
    return (axis == 0 ? x0 + cell * static_cast<float>(i) : y0 + cell * static_cast<float>(j)) + nudge;
  };
  TriangleCase grid{name, {}, {{at(0, 0, 0), at(0, 0, 1)}, {at(columns, 0, 0), at(columns, 0, 1)},
                              {at(columns, rows, 0), at(columns, rows, 1)}, {at(0, rows, 0), at(0, rows, 1)}}};
  std::vector<Corners>& cells = grid.triangles;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const float x[4] = {at(i, j, 0), at(i + 1, j, 0), at(i + 1, j + 1, 0), at(i, j + 1, 0)};
      const float y[4] = {at(i, j, 1), at(i + 1, j, 1), at(i + 1, j + 1, 1), at(i, j + 1, 1)};
      if ((i + j) % 2 == 0) {
        cells.push_back({{x[0], x[1], x[2]}, {y[0], y[1], y[2]}});
        cells.push_back({{x[0], x[2], x[3]}, {y[0], y[2], y[3]}});
      } else {
        cells.push_back({{x[0], x[1], x[3]}, {y[0], y[1], y[3]}});
        cells.push_back({{x[1], x[2], x[3]}, {y[1], y[2], y[3]}});
      }
    }
  }
  return grid;
}

std::vector<TriangleCase> TriangleCases() {
  Numbers numbers;
  std::vector<Corners> random, small;
  for (int i = 0; i < 60; ++i) {
    Corners t;
    for (int k = 0; k < 3; ++k) {
      t.x[k] = numbers.Between(-12, kSetUpWidth + 12);
      t.y[k] = numbers.Between(-12, kSetUpHeight + 12);
    }
    random.push_back(t);
    const float x = numbers.Between(0, kSetUpWidth), y = numbers.Between(0, kSetUpHeight);
    small.push_back({{x, x + numbers.Between(-3, 3), x + numbers.Between(-3, 3)},
                     {y, y + numbers.Between(-3, 3), y + numbers.Between(-3, 3)}});
  }
  return {
      {"slivers",
       {{{2.0f, 45.7f, 45.9f}, {3.0f, 5.1f, 5.3f}},
        {{3.3f, 3.4f, 4.1f}, {1.0f, 38.5f, 38.0f}},
        {{1.0f, 47.0f, 24.0f}, {20.0f, 20.0f, 20.001f}},
        {{0.5f, 46.5f, 46.5f}, {0.5f, 39.49f, 39.5f}}},
       {}},
      {"tiny",
       {{{10.2f, 10.8f, 10.4f}, {10.2f, 10.3f, 10.9f}},
        {{9.9f, 10.1f, 10.0f}, {9.9f, 9.9f, 10.1f}},
        {{20.0f, 21.0f, 20.0f}, {20.0f, 20.0f, 21.0f}},
        {{30.0f, 30.0f, 31.0f}, {5.0f, 6.0f, 6.0f}},
        {{40.5f, 40.5f, 40.5001f}, {30.5f, 30.5001f, 30.5f}}},
       {}},
      {"edge-on",
       {{{5.0f, 20.0f, 35.0f}, {5.0f, 20.0f, 35.0f}},
        {{5.0f, 5.0f, 30.0f}, {5.0f, 5.0f, 7.0f}},
        {{12.0f, 12.0f, 12.0f}, {2.0f, 30.0f, 17.0f}},
        {{3.0f, 44.0f, 20.0f}, {25.0f, 25.0f, 25.0f}}},
       {}},
      {"clipped at the edges",
       {{{-20.0f, 60.0f, 10.0f}, {-10.0f, 5.0f, 70.0f}},
        {{-1e6f, 1e6f, 0.0f}, {5.5f, 6.5f, 30.0f}},
        {{47.5f, 90.0f, 47.5f}, {-30.0f, 20.0f, 70.0f}},
        {{-0.5f, 0.5f, -0.5f}, {-0.5f, 39.5f, 39.5f}},
        {{60.0f, -5.0f, 30.0f}, {45.0f, 39.0f, -200.0f}}},
       {}},
      {"random", random, {}},
      {"small", small, {}},
      Fan("fan", 24.0f, 20.0f, 15.0f, 12),
      Fan("fan off the centres", 23.7f, 19.3f, 14.2f, 7),
      Grid("grid", -3.0f, -2.0f, 6.0f, 9, 8, 0.0f),
      Grid("nudged grid", 1.5f, 0.5f, 5.5f, 8, 7, 0.37f),
  };
}

// The viewports the cases are drawn in: none (the whole target) and one
// that clips every side.
const DeviceViewport kSetUpViewports[] = {{0, 0, 0, 0}, {3, 2, 41, 35}};

bool InViewport(const DeviceViewport& viewport, int x, int y) {
  if (viewport.width == 0) return true;
  return x >= viewport.x && x < viewport.x + static_cast<int>(viewport.width) && y >= viewport.y &&
         y < viewport.y + static_cast<int>(viewport.height);
}

// Each triangle of a case drawn alone, adding one to blue at every pixel
// it covers.
std::vector<uint32_t> CoverageOf(const TriangleCase& c, const DeviceViewport& viewport) {
  std::vector<uint32_t> pixels(kSetUpWidth * kSetUpHeight, 0);
  SoftwareDevice device(
      [&] { return RenderTarget{pixels.data(), kSetUpWidth, kSetUpHeight, kSetUpWidth * 4, TargetLayout::Xrgb8888}; });
  SelectDiffuse(device);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device.SetViewport(viewport);
  device.BeginScene();
  for (const Corners& t : c.triangles) {
    TLVertex v[3];
    for (int k = 0; k < 3; ++k) v[k] = {t.x[k], t.y[k], 0.5f, 1.0f, 0xFF000001};
    device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0);
  }
  device.EndScene();
  return pixels;
}

constexpr int kRowWidths[] = {1, 2, 7, 8, 9, 15, 16, 17, 23, 24, 25, 31, 33, 47, 57};
constexpr int kRowsWidth = 72, kRowsHeight = static_cast<int>(std::size(kRowWidths)) * 8;

// A 64 x 32 texture of noise, wider than high, mostly opaque as a
// panorama's faces are, with a few texels the alpha test drops or blends.
DeviceTexture WideNoise() {
  DeviceTexture texture(64, 32);
  uint32_t* texels = texture.Lock();
  Numbers numbers;
  for (uint32_t i = 0; i < 64 * 32; ++i) {
    const uint32_t alpha = i % 7 == 0 ? numbers.Next() << 24 : 0xFF000000;
    texels[i] = alpha | (numbers.Next() & 0xFFFFFF);
  }
  texture.Unlock();
  return texture;
}

// One row of every width of the table at every start within a row of eight
// pixels, each nearer at its left than at its right, so that the knots bend
// the texture coordinates, which run past both edges of the texture.
void DrawAlignedRows(SoftwareDevice& device) {
  int y = 0;
  for (int width : kRowWidths) {
    for (int left = 0; left < 8; ++left, ++y) {
      const float x0 = static_cast<float>(left) - 0.5f, x1 = static_cast<float>(left + width) - 0.5f;
      const float y0 = static_cast<float>(y) - 0.5f, y1 = static_cast<float>(y) + 0.5f;
      const float u0 = -0.4f + 0.013f * static_cast<float>(y), v0 = 1.2f - 0.011f * static_cast<float>(y);
      const auto corner = [&](float x, float cornerY, float u, float v, float rhw) {
        return TLVertex{x, cornerY, 0.5f, rhw, 0xC0A08060u + static_cast<uint32_t>(y), 0, u, v};
      };
      const TLVertex quad[6] = {corner(x0, y0, u0, v0, 1.0f),         corner(x1, y0, 1.3f, -0.3f, 0.4f),
                                corner(x1, y1, 1.3f, -0.25f, 0.4f),   corner(x1, y1, 1.3f, -0.25f, 0.4f),
                                corner(x0, y1, u0, v0 + 0.05f, 1.0f), corner(x0, y0, u0, v0, 1.0f)};
      device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, quad, 6, 0);
    }
  }
}

}  // namespace

// Slivers, tiny and edge-on triangles, triangles far past the target's
// edges and meshes whose triangles share edges through pixel centres, in
// the whole target and in a viewport: each pixel is drawn once for every
// triangle whose edge functions hold its centre by the top-left rule, and
// a mesh draws every pixel of its outline once, with no gap and no pixel
// twice.
TEST(SoftwareDevice, TrianglesCoverWhatTheirEdgeFunctionsHold) {
  for (const TriangleCase& c : TriangleCases()) {
    for (const DeviceViewport& viewport : kSetUpViewports) {
      SCOPED_TRACE(testing::Message() << c.name << ", viewport width " << viewport.width);
      const std::vector<uint32_t> coverage = CoverageOf(c, viewport);
      int covered = 0;
      for (int y = 0; y < kSetUpHeight; ++y) {
        for (int x = 0; x < kSetUpWidth; ++x) {
          uint32_t expected = 0;
          for (const Corners& t : c.triangles) expected += InViewport(viewport, x, y) && Covers(t, x, y);
          ASSERT_EQ(coverage[y * kSetUpWidth + x], expected) << "pixel " << x << ", " << y;
          if (c.outline.empty()) continue;
          ASSERT_LE(expected, 1u) << "pixel " << x << ", " << y;
          if (InViewport(viewport, x, y) && StrictlyInside(c.outline, x, y)) {
            ASSERT_EQ(expected, 1u) << "gap at " << x << ", " << y;
          }
          covered += expected != 0;
        }
      }
      if (!c.outline.empty()) {
        EXPECT_GT(covered, 300);
      }
    }
  }
}

namespace {

// Every triangle of the cases with rhw, colours and texture pairs changing
// over it, and its depth too but for every third, which lies level: at a
// power of two (where depths step apart on either side of it) or at zero
// of either sign.
void DrawCases(SoftwareDevice& device, const std::vector<TriangleCase>& cases, Numbers& numbers) {
  const float levels[] = {0.5f, 0.25f, 0.0f, -0.0f};
  int drawn = 0;
  for (const TriangleCase& c : cases) {
    for (const Corners& t : c.triangles) {
      const float level = levels[drawn++ / 3 % 4];
      TLVertex v[3];
      for (int k = 0; k < 3; ++k) {
        v[k] = {t.x[k], t.y[k], numbers.Between(0.05f, 0.95f), numbers.Between(0.3f, 1.0f),
                numbers.Next() * 2654435761u, 0, numbers.Between(-1, 2), numbers.Between(-1, 2)};
        if (drawn % 3 == 1) v[k].z = level;
      }
      device.DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0);
    }
  }
}

}  // namespace

// Every case above drawn textured, depth-tested and blended, with depth,
// rhw, colours and texture pairs changing over each triangle, into one
// picture per target layout, filter and kind of span: the pixels and depths
// as the set-up has always given them. The eight-pixel spans give the
// pairs' bits.
TEST(SoftwareDevice, TheSetUpGivesEveryCaseTheSameBits) {
  struct Expected {
    TargetLayout layout;
    bool linear;
    Spans spans;
    uint64_t hash;
  };
  const Expected expected[] = {
      {TargetLayout::Xrgb8888, false, Spans::kExact, 0x1C173D0D09D16C7Dull},
      {TargetLayout::Xrgb8888, false, Spans::kPairs, 0xEEA89421D3637020ull},
      {TargetLayout::Xrgb8888, true, Spans::kExact, 0x647F3D4BC7F1FF9Eull},
      {TargetLayout::Xrgb8888, true, Spans::kPairs, 0x8F99F3F68D58EFBDull},
      {TargetLayout::Rgb565, false, Spans::kExact, 0x4FCE66E7CEC95C72ull},
      {TargetLayout::Rgb565, false, Spans::kPairs, 0xC90EF7E7FF35BBE1ull},
      {TargetLayout::Rgb565, true, Spans::kExact, 0xC6DE05B10CDB7F7Cull},
      {TargetLayout::Rgb565, true, Spans::kPairs, 0x622510646D0E684Bull},
  };
  const DeviceTexture texture = Noise();
  const std::vector<TriangleCase> cases = TriangleCases();
  const auto draw = [&](const Expected& e, Spans spans) {
    Numbers numbers;
    const Drawing drawing{e.layout, e.linear, true, spans, kAlphaRef};
    const Picture picture = DrawPicture(kIntegerStates[0], texture, drawing, kSetUpWidth, kSetUpHeight, numbers,
                                        [&](SoftwareDevice& device) { DrawCases(device, cases, numbers); });
    return Hash(picture.depths.data(), picture.depths.size() * sizeof(float),
                Hash(picture.pixels.data(), picture.pixels.size()));
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(testing::Message() << "layout " << int(e.layout) << ", linear " << e.linear << ", spans "
                                    << int(e.spans));
    const uint64_t hash = draw(e, e.spans);
    EXPECT_EQ(hash, e.hash) << std::hex << hash;
    if (e.spans == Spans::kPairs && HasAvx2()) {
      EXPECT_EQ(draw(e, Spans::kFastest), e.hash);
    }
  }
}

// The integer spans over rows of odd and even widths at every alignment,
// their texture coordinates crossing the texture's edges wrapped and
// clamped, in every state they draw (the panorama's faces among them:
// the texel alone, over the target by its alpha, alpha-tested): the
// eight-pixel spans give the pairs' bits, and the pairs give the bits they
// have always given, so that a faster way to the knots or the texels
// changes no pixel.
TEST(SoftwareDevice, IntegerSpansKeepTheirBitsAtEveryWidthAlignmentAndEdge) {
  const DeviceTexture texture = WideNoise();
  const std::vector<IntegerState> states = EveryIntegerState();
  uint64_t hash = 14695981039346656037ull;
  for (TargetLayout layout : {TargetLayout::Xrgb8888, TargetLayout::Rgb565}) {
    for (bool linear : {false, true}) {
      for (bool wrap : {true, false}) {
        for (const IntegerState& state : states) {
          SCOPED_TRACE(testing::Message() << "layout " << int(layout) << ", linear " << linear << ", wrap " << wrap
                                          << ", state " << (&state - states.data()));
          const auto draw = [&](Spans spans) {
            Numbers numbers;
            return DrawPicture(state, texture, {layout, linear, wrap, spans, kAlphaRef}, kRowsWidth, kRowsHeight,
                               numbers, DrawAlignedRows);
          };
          const Picture pairs = draw(Spans::kPairs);
          hash = Hash(pairs.pixels.data(), pairs.pixels.size(), hash);
          hash = Hash(pairs.depths.data(), pairs.depths.size() * sizeof(float), hash);
          if (!HasAvx2()) continue;
          const Picture eight = draw(Spans::kFastest);
          ASSERT_EQ(eight.pixels, pairs.pixels);
          ASSERT_EQ(eight.depths, pairs.depths);
        }
      }
    }
  }
  EXPECT_EQ(hash, 0x88CADAD546D8445Bull);
}
