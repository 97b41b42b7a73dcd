#include "platform/d3d/SoftwareDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace plat {

namespace {

// A colour as four channels of 0..255, kept unrounded until it is stored
// so that filtering, the stage operation and the blend round once.
struct Rgba {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;
};

Rgba Unpack(uint32_t argb) {
  return {static_cast<float>(argb >> 16 & 0xFF), static_cast<float>(argb >> 8 & 0xFF),
          static_cast<float>(argb & 0xFF), static_cast<float>(argb >> 24)};
}

constexpr float kInverse255 = 1.0f / 255.0f;

float Mul(float a, float b) { return a * b * kInverse255; }

int Round(float channel) { return std::clamp(static_cast<int>(channel + 0.5f), 0, 255); }

// The per-draw reading of the device state.
struct Pipeline {
  const DeviceTexture* texture = nullptr;
  bool wrapU = true;
  bool wrapV = true;
  bool linear = false;
  uint32_t colorOp = D3DTOP_MODULATE;
  uint32_t colorArg1 = D3DTA_TEXTURE;
  uint32_t colorArg2 = D3DTA_DIFFUSE;
  uint32_t alphaOp = D3DTOP_SELECTARG1;
  uint32_t alphaArg1 = D3DTA_TEXTURE;
  uint32_t alphaArg2 = D3DTA_DIFFUSE;
  Rgba factor;
  bool alphaTest = false;
  uint32_t alphaFunc = D3DCMP_ALWAYS;
  int alphaRef = 0;
  bool blend = false;
  uint32_t sourceBlend = D3DBLEND_ONE;
  uint32_t destinationBlend = D3DBLEND_ZERO;
  bool zTest = false;
  bool zWrite = false;
  uint32_t zFunc = D3DCMP_LESSEQUAL;
};

Pipeline ReadState(const DeviceState& state) {
  Pipeline p;
  p.texture = state.texture;
  p.wrapU = state.Stage0(D3DTSS_ADDRESSU) != D3DTADDRESS_CLAMP;
  p.wrapV = state.Stage0(D3DTSS_ADDRESSV) != D3DTADDRESS_CLAMP;
  p.linear = state.Stage0(D3DTSS_MAGFILTER) == D3DTFG_LINEAR;
  p.colorOp = state.Stage0(D3DTSS_COLOROP);
  p.colorArg1 = state.Stage0(D3DTSS_COLORARG1);
  p.colorArg2 = state.Stage0(D3DTSS_COLORARG2);
  p.alphaOp = state.Stage0(D3DTSS_ALPHAOP);
  p.alphaArg1 = state.Stage0(D3DTSS_ALPHAARG1);
  p.alphaArg2 = state.Stage0(D3DTSS_ALPHAARG2);
  p.factor = Unpack(state.render[D3DRS_TEXTUREFACTOR]);
  p.alphaTest = state.render[D3DRS_ALPHATESTENABLE] != 0;
  p.alphaFunc = state.render[D3DRS_ALPHAFUNC];
  p.alphaRef = static_cast<int>(state.render[D3DRS_ALPHAREF] & 0xFF);
  p.blend = state.render[D3DRS_ALPHABLENDENABLE] != 0;
  p.sourceBlend = state.render[D3DRS_SRCBLEND];
  p.destinationBlend = state.render[D3DRS_DESTBLEND];
  p.zTest = state.render[D3DRS_ZENABLE] != 0;
  p.zWrite = p.zTest && state.render[D3DRS_ZWRITEENABLE] != 0;
  p.zFunc = state.render[D3DRS_ZFUNC];
  return p;
}

template <typename T>
bool Compare(uint32_t func, T value, T reference) {
  switch (func) {
    case D3DCMP_NEVER: return false;
    case D3DCMP_LESS: return value < reference;
    case D3DCMP_EQUAL: return value == reference;
    case D3DCMP_LESSEQUAL: return value <= reference;
    case D3DCMP_GREATER: return value > reference;
    case D3DCMP_NOTEQUAL: return value != reference;
    case D3DCMP_GREATEREQUAL: return value >= reference;
    default: return true;
  }
}

int Address(int i, int size, bool wrap) {
  if (wrap) {
    // Texture sizes are nearly always powers of two: a mask, not a division.
    if ((size & (size - 1)) == 0) return i & (size - 1);
    i %= size;
    return i < 0 ? i + size : i;
  }
  return std::clamp(i, 0, size - 1);
}

// Integer part for coordinates far outside the texture too.
int Floor(float s) { return static_cast<int>(std::clamp(std::floor(s), -1.0e8f, 1.0e8f)); }

Rgba Sample(const Pipeline& p, float u, float v) {
  const DeviceTexture& texture = *p.texture;
  const int w = static_cast<int>(texture.Width());
  const int h = static_cast<int>(texture.Height());
  const uint32_t* texels = texture.Texels();
  if (!p.linear) {
    const int x = Address(Floor(u * w), w, p.wrapU);
    const int y = Address(Floor(v * h), h, p.wrapV);
    return Unpack(texels[y * w + x]);
  }
  const float s = u * w - 0.5f;
  const float t = v * h - 0.5f;
  const int x0 = Floor(s);
  const int y0 = Floor(t);
  const float fx = s - static_cast<float>(x0);
  const float fy = t - static_cast<float>(y0);
  const int xa = Address(x0, w, p.wrapU), xb = Address(x0 + 1, w, p.wrapU);
  const int ya = Address(y0, h, p.wrapV), yb = Address(y0 + 1, h, p.wrapV);
  const uint32_t c00 = texels[ya * w + xa], c10 = texels[ya * w + xb];
  const uint32_t c01 = texels[yb * w + xa], c11 = texels[yb * w + xb];
  const auto channel = [&](int shift) {
    const float top = (1 - fx) * static_cast<float>(c00 >> shift & 0xFF) + fx * static_cast<float>(c10 >> shift & 0xFF);
    const float bottom =
        (1 - fx) * static_cast<float>(c01 >> shift & 0xFF) + fx * static_cast<float>(c11 >> shift & 0xFF);
    return (1 - fy) * top + fy * bottom;
  };
  return {channel(16), channel(8), channel(0), channel(24)};
}

const Rgba& Argument(uint32_t arg, const Rgba& texel, const Rgba& diffuse, const Rgba& factor) {
  switch (arg & 0xF) {
    case D3DTA_TEXTURE: return texel;
    case D3DTA_TFACTOR: return factor;
    default: return diffuse;
  }
}

float Operate(uint32_t op, float a, float b, float diffuse) {
  switch (op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    case D3DTOP_MODULATE: return Mul(a, b);
    case D3DTOP_MODULATE2X: return std::min(255.0f, 2 * Mul(a, b));
    default: return diffuse;
  }
}

Rgba Combine(const Pipeline& p, const Rgba& texel, const Rgba& diffuse) {
  const Rgba& c1 = Argument(p.colorArg1, texel, diffuse, p.factor);
  const Rgba& c2 = Argument(p.colorArg2, texel, diffuse, p.factor);
  const Rgba& a1 = Argument(p.alphaArg1, texel, diffuse, p.factor);
  const Rgba& a2 = Argument(p.alphaArg2, texel, diffuse, p.factor);
  return {Operate(p.colorOp, c1.r, c2.r, diffuse.r), Operate(p.colorOp, c1.g, c2.g, diffuse.g),
          Operate(p.colorOp, c1.b, c2.b, diffuse.b), Operate(p.alphaOp, a1.a, a2.a, diffuse.a)};
}

// The blend factor for one colour channel.
float Factor(uint32_t blend, float sourceChannel, float sourceAlpha, float destinationChannel) {
  switch (blend) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_SRCCOLOR: return sourceChannel;
    case D3DBLEND_INVSRCCOLOR: return 255 - sourceChannel;
    case D3DBLEND_SRCALPHA: return sourceAlpha;
    case D3DBLEND_INVSRCALPHA: return 255 - sourceAlpha;
    case D3DBLEND_DESTCOLOR: return destinationChannel;
    case D3DBLEND_INVDESTCOLOR: return 255 - destinationChannel;
    case D3DBLEND_DESTALPHA: return 255;
    case D3DBLEND_INVDESTALPHA: return 0;
    default: return 255;
  }
}

Rgba Blend(const Pipeline& p, const Rgba& s, const Rgba& d) {
  uint32_t sourceBlend = p.sourceBlend, destinationBlend = p.destinationBlend;
  if (sourceBlend == D3DBLEND_BOTHSRCALPHA) {
    sourceBlend = D3DBLEND_SRCALPHA;
    destinationBlend = D3DBLEND_INVSRCALPHA;
  } else if (sourceBlend == D3DBLEND_BOTHINVSRCALPHA) {
    sourceBlend = D3DBLEND_INVSRCALPHA;
    destinationBlend = D3DBLEND_SRCALPHA;
  }
  const auto channel = [&](float sc, float dc) {
    return std::min(255.0f, Mul(sc, Factor(sourceBlend, sc, s.a, dc)) + Mul(dc, Factor(destinationBlend, sc, s.a, dc)));
  };
  return {channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b), s.a};
}

Rgba ReadPixel(const uint8_t* at, TargetLayout layout) {
  if (layout == TargetLayout::Xrgb8888) {
    uint32_t pixel;
    std::memcpy(&pixel, at, 4);
    return Unpack(pixel | 0xFF000000);
  }
  uint16_t pixel;
  std::memcpy(&pixel, at, 2);
  const int r = pixel >> 11, g = pixel >> 5 & 63, b = pixel & 31;
  return {static_cast<float>(r << 3 | r >> 2), static_cast<float>(g << 2 | g >> 4), static_cast<float>(b << 3 | b >> 2),
          255.0f};
}

void WritePixel(uint8_t* at, TargetLayout layout, const Rgba& c) {
  if (layout == TargetLayout::Xrgb8888) {
    uint32_t pixel;
    std::memcpy(&pixel, at, 4);
    pixel = (pixel & 0xFF000000) | static_cast<uint32_t>(Round(c.r) << 16 | Round(c.g) << 8 | Round(c.b));
    std::memcpy(at, &pixel, 4);
    return;
  }
  const auto pixel = static_cast<uint16_t>((Round(c.r) >> 3) << 11 | (Round(c.g) >> 2) << 5 | Round(c.b) >> 3);
  std::memcpy(at, &pixel, 2);
}

// Attributes interpolated over a triangle: depth and rhw linearly, the rest
// divided by w so that they are linear in screen space too.
enum Attribute { kZ, kQ, kU, kV, kR, kG, kB, kA, kAttributes };

void VertexAttributes(const TLVertex& v, float (&out)[kAttributes]) {
  const Rgba c = Unpack(v.diffuse);
  out[kZ] = v.z;
  out[kQ] = v.rhw;
  out[kU] = v.u0 * v.rhw;
  out[kV] = v.v0 * v.rhw;
  out[kR] = c.r * v.rhw;
  out[kG] = c.g * v.rhw;
  out[kB] = c.b * v.rhw;
  out[kA] = c.a * v.rhw;
}

struct Edge {
  double a = 0;  // change per pixel to the right
  double b = 0;  // change per row down
  double c = 0;
  bool topLeft = false;

  Edge(const TLVertex& from, const TLVertex& to) {
    a = -(static_cast<double>(to.y) - from.y);
    b = static_cast<double>(to.x) - from.x;
    c = -(a * from.x + b * from.y);
    // A shared edge is walked in opposite directions by its two triangles,
    // so exactly one of them owns the pixels on it.
    topLeft = a > 0 || (a == 0 && b > 0);
  }
  double At(double x, double y) const { return a * x + b * y + c; }
};

bool Inside(double w, const Edge& edge) { return w > 0 || (w == 0 && edge.topLeft); }

// Where a draw may write: the viewport inside the target.
struct Clip {
  int left = 0;
  int top = 0;
  int right = 0;  // exclusive
  int bottom = 0;
};

Clip ClipOf(const RenderTarget& target, const DeviceViewport& viewport) {
  if (viewport.width <= 0 || viewport.height <= 0) return {0, 0, target.width, target.height};
  return {std::max(0, viewport.x), std::max(0, viewport.y), std::min(target.width, viewport.x + viewport.width),
          std::min(target.height, viewport.y + viewport.height)};
}

class TriangleRasterizer {
 public:
  TriangleRasterizer(const RenderTarget& target, std::vector<float>& depth, const Clip& clip, const Pipeline& p)
      : m_target(target), m_depth(depth), m_clip(clip), m_p(p),
        m_bytes(target.layout == TargetLayout::Xrgb8888 ? 4 : 2) {}

  void Draw(const TLVertex& v0, const TLVertex& v1In, const TLVertex& v2In) {
    for (const TLVertex* v : {&v0, &v1In, &v2In}) {
      if (!std::isfinite(v->x) || !std::isfinite(v->y)) return;
    }
    const TLVertex* v1 = &v1In;
    const TLVertex* v2 = &v2In;
    double area = Edge(v0, *v1).At(v2->x, v2->y);
    if (area < 0) {
      std::swap(v1, v2);
      area = -area;
    }
    if (!(area > 0)) return;
    const Edge e0(*v1, *v2), e1(*v2, v0), e2(v0, *v1);
    float a0[kAttributes], a1[kAttributes], a2[kAttributes];
    VertexAttributes(v0, a0);
    VertexAttributes(*v1, a1);
    VertexAttributes(*v2, a2);
    // Each attribute is a plane over the screen: its value at the first
    // vertex and its steps along x and y.
    const double dx1 = static_cast<double>(v1->x) - v0.x, dy1 = static_cast<double>(v1->y) - v0.y;
    const double dx2 = static_cast<double>(v2->x) - v0.x, dy2 = static_cast<double>(v2->y) - v0.y;
    double stepX[kAttributes], stepY[kAttributes];
    // Locals, not members: the pixel stores could otherwise alias them and
    // force a reload of every attribute after each pixel.
    float step[kAttributes], value[kAttributes] = {};
    for (int i = 0; i < kAttributes; ++i) {
      const double d1 = static_cast<double>(a1[i]) - a0[i], d2 = static_cast<double>(a2[i]) - a0[i];
      stepX[i] = (d1 * dy2 - d2 * dy1) / area;
      stepY[i] = (d2 * dx1 - d1 * dx2) / area;
      step[i] = static_cast<float>(stepX[i]);
    }
    const int left = std::max(m_clip.left, static_cast<int>(std::ceil(std::min({v0.x, v1->x, v2->x}))));
    const int right = std::min(m_clip.right - 1, static_cast<int>(std::floor(std::max({v0.x, v1->x, v2->x}))));
    const int top = std::max(m_clip.top, static_cast<int>(std::ceil(std::min({v0.y, v1->y, v2->y}))));
    const int bottom = std::min(m_clip.bottom - 1, static_cast<int>(std::floor(std::max({v0.y, v1->y, v2->y}))));
    for (int y = top; y <= bottom; ++y) {
      double w0 = e0.At(left, y), w1 = e1.At(left, y), w2 = e2.At(left, y);
      uint8_t* row = static_cast<uint8_t*>(m_target.pixels) + y * m_target.pitchBytes;
      float* depthRow = m_depth.data() + static_cast<size_t>(y) * m_target.width;
      bool entered = false;
      for (int x = left; x <= right; ++x, w0 += e0.a, w1 += e1.a, w2 += e2.a) {
        if (!(Inside(w0, e0) && Inside(w1, e1) && Inside(w2, e2))) {
          if (entered) break;  // a triangle's row is one run
          continue;
        }
        if (!entered) {
          entered = true;
          // Each row starts from the plane itself, so stepping errors never
          // carry from one row to the next.
          for (int i = 0; i < kAttributes; ++i) {
            value[i] = static_cast<float>(a0[i] + stepX[i] * (x - v0.x) + stepY[i] * (y - v0.y));
          }
        }
        Shade(value, row + x * m_bytes, depthRow[x]);
        for (int i = 0; i < kAttributes; ++i) value[i] += step[i];
      }
    }
  }

 private:
  void Shade(const float (&value)[kAttributes], uint8_t* pixel, float& depth) const {
    const float z = value[kZ];
    if (!(z >= 0.0f && z <= 1.0f)) return;
    if (m_p.zTest && !Compare(m_p.zFunc, z, depth)) return;
    const float q = value[kQ];
    if (!(q > 0.0f)) return;
    const float w = 1.0f / q;
    const Rgba diffuse{value[kR] * w, value[kG] * w, value[kB] * w, value[kA] * w};
    const Rgba texel = m_p.texture ? Sample(m_p, value[kU] * w, value[kV] * w) : Rgba{255.0f, 255.0f, 255.0f, 255.0f};
    Rgba colour = Combine(m_p, texel, diffuse);
    if (m_p.alphaTest && !Compare(m_p.alphaFunc, Round(colour.a), m_p.alphaRef)) return;
    if (m_p.blend) colour = Blend(m_p, colour, ReadPixel(pixel, m_target.layout));
    WritePixel(pixel, m_target.layout, colour);
    if (m_p.zWrite) depth = z;
  }

  const RenderTarget& m_target;
  std::vector<float>& m_depth;
  Clip m_clip;
  const Pipeline& m_p;
  int m_bytes;
};

}  // namespace

SoftwareDevice::SoftwareDevice(TargetSource target, const DeviceCaps& caps)
    : IDevice3D(caps), m_source(std::move(target)) {}

void SoftwareDevice::AcquireTarget() {
  m_target = m_source ? m_source() : RenderTarget{};
  if (m_target.pixels == nullptr || m_target.width <= 0 || m_target.height <= 0) m_target = RenderTarget{};
  m_depth.resize(static_cast<size_t>(m_target.width) * m_target.height, 1.0f);
}

void SoftwareDevice::BeginScene() {
  AcquireTarget();
  m_inScene = true;
}


void SoftwareDevice::DrawPrimitive(uint32_t type, uint32_t vertexFormat, const TLVertex* vertices, uint32_t count,
                                   uint32_t) {
  if (!m_inScene || m_target.pixels == nullptr || type != D3DPT_TRIANGLELIST || vertexFormat != D3DFVF_TLVERTEX) {
    return;
  }
  const Pipeline pipeline = ReadState(m_state);
  TriangleRasterizer rasterizer(m_target, m_depth, ClipOf(m_target, m_state.viewport), pipeline);
  for (uint32_t i = 0; i + 2 < count; i += 3) rasterizer.Draw(vertices[i], vertices[i + 1], vertices[i + 2]);
}

void SoftwareDevice::Clear(uint32_t flags, uint32_t argb, float z) {
  if (!m_inScene) AcquireTarget();
  const Clip clip = ClipOf(m_target, m_state.viewport);
  const Rgba colour = Unpack(argb);
  const int bytes = m_target.layout == TargetLayout::Xrgb8888 ? 4 : 2;
  for (int y = clip.top; y < clip.bottom; ++y) {
    uint8_t* row = static_cast<uint8_t*>(m_target.pixels) + y * m_target.pitchBytes;
    float* depthRow = m_depth.data() + static_cast<size_t>(y) * m_target.width;
    if (flags & D3DCLEAR_ZBUFFER) std::fill(depthRow + clip.left, depthRow + clip.right, z);
    if (!(flags & D3DCLEAR_TARGET)) continue;
    for (int x = clip.left; x < clip.right; ++x) WritePixel(row + x * bytes, m_target.layout, colour);
  }
}

}  // namespace plat
