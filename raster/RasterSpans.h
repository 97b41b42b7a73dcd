#pragma once

#include <cstdint>
#include <type_traits>

#include "raster/ColorOps.h"
#include "raster/RasterState.h"

// The span routines of the routine table, made from a few templates keyed by
// a row's feature flags and destination bits (byte 1 of its index mask): the
// flags pick the texel family, the mapping, the depth test, the colour key and
// the colour operation at compile time, so the pixel loops branch only on the
// depth test and the key.

constexpr uint32_t RASTER_DEST_16 = 0x600;
constexpr uint32_t RASTER_DEST_24 = 0x800;
constexpr uint32_t RASTER_DEST_32 = 0x1000;
constexpr uint32_t RASTER_DEST_16OTHER = 0x2000;

namespace raster_span {

constexpr float kTwo31 = 2147483648.0f;

// The distance from the left edge (carrying the set-up's half pixel) to the
// centre of the span's first pixel: every attribute starts there.
inline float FirstPixelOffset() { return static_cast<float>(RasterState.spanXStart + 1) - RasterState.spanEdge->x; }

// A step of the per-32-pixel block: the 32nd of the difference, floored by
// the arithmetic shift, in the packed units (x 64).
inline uint32_t BlockStep(uint32_t from, uint32_t to) {
  return static_cast<uint32_t>(static_cast<int32_t>(to - from) >> 5) << 6;
}

// The step of the partial last block: truncated toward zero, unlike the
// floor of the full blocks.
inline uint32_t RestStep(uint32_t from, uint32_t to, float inverseCount) {
  return RasterTrunc(static_cast<double>(static_cast<int32_t>(to - from)) * static_cast<double>(inverseCount)) << 6;
}

// 32-bit texel lit by the level: each byte x level / 32, top byte cleared.
inline uint32_t ShadePixel32(uint32_t t, uint32_t level) {
  return (((t & 0xff0000) * level & 0x1fe00000) >> 5) | (((t & 0xff00) * level & 0x1fe000) >> 5) |
         ((t & 0xff) * level >> 5);
}

// What a textured row's flags make of its pixels, in every family.
template <uint32_t Flags>
struct TexelKind {
  static constexpr bool kZBuffer = (Flags & RASTER_ZBUFFER) != 0;
  static constexpr bool kKey = (Flags & RASTER_OPACITY) != 0;
  static constexpr bool kShade = (Flags & RASTER_GOURAUDMONO) != 0;
  static constexpr bool kPalette = (Flags & RASTER_PALETTE) != 0;
  static constexpr bool kTexel32 = (Flags & RASTER_TEXTURE32) != 0;
  // Blends read the destination and test depth without writing it.
  static constexpr bool kWritesDepth = kZBuffer && (Flags & RASTER_BLENDS) == 0;

  using Texel = std::conditional_t<kTexel32, uint32_t, std::conditional_t<kPalette, uint8_t, uint16_t>>;
};

// A 32-bit colour into a 32-bit pixel, or its low three bytes into a 24-bit
// one without touching the byte after it.
template <uint32_t Dest>
inline void StoreColour32(uint8_t* row, int x, uint32_t colour) {
  if constexpr (Dest == RASTER_DEST_24) {
    uint8_t* p = row + 3 * x;
    p[0] = static_cast<uint8_t>(colour);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour >> 16);
  } else {
    reinterpret_cast<uint32_t*>(row)[x] = colour;
  }
}

// The pixel loop of the textured rows. Depth and intensity step per pixel
// over the whole span; the caller hands each run of pixels its start
// coordinates and steps.
template <uint32_t Flags, uint32_t Dest>
class TexturedPixels : public TexelKind<Flags> {
 public:
  using Kind = TexelKind<Flags>;
  using Kind::kKey, Kind::kPalette, Kind::kShade, Kind::kTexel32, Kind::kWritesDepth, Kind::kZBuffer;
  using typename Kind::Texel;

  TexturedPixels()
      : m_texels(static_cast<const Texel*>(s().texturePixels)),
        m_uMask(s().texelUMask[0]),
        m_vMask(s().texelVMask[0]),
        m_shift(s().texelShift),
        m_key(s().colorKeyValue),
        m_palette(s().paletteEntries),
        m_lightTables(s().paletteLightTables),
        m_channels(LoadRasterChannels()),
        m_dest(s().destRow),
        m_z(reinterpret_cast<uint32_t*>(s().zRow)) {}

  uint32_t depth = 0;
  uint32_t intensity = 0;

  void Run(int x, int count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv) {
    const uint32_t dz = static_cast<uint32_t>(s().dzdxFixed);
    const uint32_t dI = static_cast<uint32_t>(s().dIdxFixed);
    for (const int end = x + count; x < end; ++x, u += du, v += dv, depth += dz, intensity += dI) {
      if constexpr (kZBuffer) {
        if (depth < m_z[x]) continue;
      }
      const uint32_t t = m_texels[((u & m_uMask) | (v & m_vMask)) >> m_shift];
      if constexpr (kKey) {
        if (t == m_key) continue;
      }
      if constexpr (kWritesDepth) m_z[x] = depth;
      Store(x, t);
    }
  }

 private:
  static RasterStateRecord& s() { return RasterState; }

  void Store(int x, uint32_t t) const {
    if constexpr (kTexel32) {
      StoreColour32<Dest>(m_dest, x, kShade ? ShadePixel32(t, LightLevel(intensity)) : t);
    } else {
      uint16_t* pixel = reinterpret_cast<uint16_t*>(m_dest) + x;
      const uint32_t source = Source(t);
      if constexpr ((Flags & RASTER_BLENDS) != 0) {
        *pixel = static_cast<uint16_t>(BlendPixel16<Flags>(source, *pixel, m_channels));
      } else {
        *pixel = static_cast<uint16_t>(source);
      }
    }
  }

  // The colour entering the colour operation: palettized texels read their
  // light table when shaded (the tables define the shading), 16-bit texels
  // are scaled by the level.
  uint32_t Source(uint32_t t) const {
    if constexpr (kPalette) {
      return kShade ? m_lightTables[LightLevel(intensity) * 256 + t] : m_palette[t];
    } else {
      return kShade ? ShadePixel16(t, LightLevel(intensity), m_channels) : t;
    }
  }

  const Texel* m_texels;
  uint32_t m_uMask, m_vMask, m_shift, m_key;
  const uint16_t* m_palette;
  const uint16_t* m_lightTables;
  RasterChannels m_channels;
  uint8_t* m_dest;
  uint32_t* m_z;
};

// Linear mapping: integer steps over the whole span.
template <uint32_t Flags, uint32_t Dest>
void LinearSpan() {
  const RasterStateRecord& s = RasterState;
  const RasterEdge& edge = *s.spanEdge;
  const float o = FirstPixelOffset();
  using Pixels = TexturedPixels<Flags, Dest>;
  Pixels pixels;
  if constexpr (Pixels::kZBuffer) pixels.depth = RasterTrunc(edge.depth + o * s.dzdx);
  if constexpr (Pixels::kShade) pixels.intensity = RasterTrunc(edge.intensity + o * s.dIdx);
  const uint32_t u = RasterTrunc(edge.u + o * s.dudx) << 6;
  const uint32_t v = RasterTrunc(edge.v + o * s.dvdx) << 6;
  pixels.Run(s.spanXStart, s.spanXEnd - s.spanXStart, u, v, static_cast<uint32_t>(s.dudxFixed),
             static_cast<uint32_t>(s.dvdxFixed));
}

// Perspective mapping: exact coordinates at the first pixel, at every 32nd
// pixel after it and at the span's end, linear in between.
template <uint32_t Flags, uint32_t Dest>
void PerspectiveSpan() {
  const RasterStateRecord& s = RasterState;
  const RasterEdge& edge = *s.spanEdge;
  const float o = FirstPixelOffset();
  float w = edge.depth + o * s.dzdx;
  float pu = edge.u + o * s.dudx;
  float pv = edge.v + o * s.dvdx;
  using Pixels = TexturedPixels<Flags, Dest>;
  Pixels pixels;
  if constexpr (Pixels::kZBuffer) pixels.depth = RasterTrunc(w * kTwo31);
  if constexpr (Pixels::kShade) pixels.intensity = RasterTrunc(edge.intensity + o * s.dIdx);

  const float inverse = 1.0f / w;
  uint32_t ua = RasterTrunc(pu * inverse);
  uint32_t va = RasterTrunc(pv * inverse);
  int x = s.spanXStart;
  const int count = s.spanXEnd - s.spanXStart;
  for (int block = count >> 5; block > 0; --block, x += 32) {
    pu += s.dudx32;
    pv += s.dvdx32;
    w += s.dzdx32;
    const uint32_t ub = RasterTrunc(pu / w);
    const uint32_t vb = RasterTrunc(pv / w);
    pixels.Run(x, 32, ua << 6, va << 6, BlockStep(ua, ub), BlockStep(va, vb));
    ua = ub;
    va = vb;
  }
  const int rest = count & 31;
  if (rest == 0) return;
  const float r = static_cast<float>(rest);
  const float inverseEnd = 1.0f / (w + r * s.dzdx);
  const uint32_t ue = RasterTrunc((pu + r * s.dudx) * inverseEnd);
  const uint32_t ve = RasterTrunc((pv + r * s.dvdx) * inverseEnd);
  const float inverseRest = 1.0f / r;
  pixels.Run(x, rest, ua << 6, va << 6, RestStep(ua, ue, inverseRest), RestStep(va, ve, inverseRest));
}

// Start depth of the untextured rows (z already in 2^31 units).
inline uint32_t LinearDepth() {
  return RasterTrunc(RasterState.spanEdge->depth + FirstPixelOffset() * RasterState.dzdx);
}

// Flat colour, with or without a strictly-nearer 32-bit depth test.
template <uint32_t Flags>
void FlatSpan() {
  const RasterStateRecord& s = RasterState;
  uint16_t* dest = reinterpret_cast<uint16_t*>(s.destRow);
  const uint16_t colour = static_cast<uint16_t>(s.flatColorValue);
  if constexpr ((Flags & RASTER_ZBUFFER) != 0) {
    uint32_t* z = reinterpret_cast<uint32_t*>(s.zRow);
    uint32_t depth = LinearDepth();
    for (int x = s.spanXStart; x < s.spanXEnd; ++x, depth += static_cast<uint32_t>(s.dzdxFixed)) {
      if (depth > z[x]) {
        dest[x] = colour;
        z[x] = depth;
      }
    }
  } else {
    for (int x = s.spanXStart; x < s.spanXEnd; ++x) dest[x] = colour;
  }
}

// Flat colour shaded per pixel by the level of the interpolated intensity,
// as the textured Gouraudmono rows shade their texels; no depth.
template <uint32_t Flags>
void GouraudmonoFlatSpan() {
  const RasterStateRecord& s = RasterState;
  uint16_t* dest = reinterpret_cast<uint16_t*>(s.destRow);
  const uint32_t colour = s.flatColorValue & 0xFFFF;
  const RasterChannels channels = LoadRasterChannels();
  uint32_t intensity = RasterTrunc(s.spanEdge->intensity + FirstPixelOffset() * s.dIdx);
  for (int x = s.spanXStart; x < s.spanXEnd; ++x, intensity += static_cast<uint32_t>(s.dIdxFixed)) {
    dest[x] = static_cast<uint16_t>(ShadePixel16(colour, LightLevel(intensity), channels));
  }
}

// Depth only: strictly nearer wins, into 32-bit z or the top half into 16-bit z.
template <uint32_t Flags>
void DepthOnlySpan() {
  const RasterStateRecord& s = RasterState;
  using ZElement = std::conditional_t<(Flags & RASTER_Z16) != 0, uint16_t, uint32_t>;
  constexpr int kDrop = (Flags & RASTER_Z16) != 0 ? 16 : 0;
  ZElement* z = reinterpret_cast<ZElement*>(s.zRow);
  uint32_t depth = LinearDepth();
  for (int x = s.spanXStart; x < s.spanXEnd; ++x, depth += static_cast<uint32_t>(s.dzdxFixed)) {
    const ZElement value = static_cast<ZElement>(depth >> kDrop);
    if (value > z[x]) z[x] = value;
  }
}

void ShadowSpan();

}  // namespace raster_span

// The span routine of a row with these feature flags (without
// RASTER_LINEAR_TWIN) and destination bits.
template <uint32_t Flags, uint32_t Dest>
void RasterSpan() {
  if constexpr ((Flags & RASTER_SHADOW) != 0) {
    raster_span::ShadowSpan();
  } else if constexpr ((Flags & RASTER_TEXTURE) != 0 && HasDepthInterpolation(Flags)) {
    raster_span::PerspectiveSpan<Flags, Dest>();
  } else if constexpr ((Flags & RASTER_TEXTURE) != 0) {
    raster_span::LinearSpan<Flags, Dest>();
  } else if constexpr ((Flags & RASTER_FLAT) != 0) {
    raster_span::FlatSpan<Flags>();
  } else if constexpr ((Flags & RASTER_GOURAUDMONO) != 0) {
    raster_span::GouraudmonoFlatSpan<Flags>();
  } else {
    raster_span::DepthOnlySpan<Flags>();
  }
}
