#pragma once

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/system/CpuFeatures.h"
#include "raster/ColorOps.h"
#include "raster/RasterSpans.h"
#include "raster/RasterState.h"

// The routines of the MMX and Pentium II/III rows, made from templates keyed
// by a row's feature flags like the portable ones, with that family's own
// arithmetic: every value is worked out in double precision with every
// result rounded toward zero, and every float-to-integer conversion
// truncates into 32 bits, giving 0x80000000 for anything out of range. The
// two classes share one set-up, walker and span per flag set: they differ
// only in how they reach the same values.

namespace raster_mmx {

// Keeps rounding toward zero in force while a polygon is drawn, and puts
// back the caller's mode: nothing outside the rasterizer sees the change.
// Floating-point arithmetic on this machine is SSE arithmetic, so the SSE
// control register alone decides its rounding.
class RoundTowardZero {
 public:
  RoundTowardZero() : m_saved(_mm_getcsr()) { _mm_setcsr(m_saved | kTowardZero); }
  ~RoundTowardZero() { _mm_setcsr(m_saved); }
  RoundTowardZero(const RoundTowardZero&) = delete;
  RoundTowardZero& operator=(const RoundTowardZero&) = delete;

 private:
  static constexpr unsigned kTowardZero = 0x6000;
  unsigned m_saved;
};

// Truncation into a signed 32-bit integer; out of range and NaN give
// 0x80000000.
inline int32_t Trunc32(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}
inline uint32_t TruncU32(double value) { return static_cast<uint32_t>(Trunc32(value)); }

// A float's exponent raised by 31: q x 2^31, exact for normal values; 0.0
// becomes 2^-96.
inline float ScaleBy2To31(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  bits += 0x0F800000;
  std::memcpy(&value, &bits, 4);
  return value;
}

inline int16_t Saturate16(int32_t value) {
  return static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}

// The arithmetic of this family, as the set-ups, walkers and spans shared
// with other families take it: the number type, the conversion to integers,
// the rounding in force while a polygon is drawn, how linear rows raise q to
// the depth scale, and the light lane of a pair's second pixel.
struct MmxArithmetic {
  using Real = double;
  using Rounding = RoundTowardZero;
  static int32_t Trunc(double value) { return Trunc32(value); }
  static float DepthScale(float q) { return ScaleBy2To31(q); }
  static int32_t SecondLight(int32_t first, int32_t step, bool) { return first + step; }
};

// Light level of a 16-bit light lane: bits 10 to 14.
inline uint32_t LaneLevel(int16_t lane) { return (static_cast<uint16_t>(lane) >> 10) & 31; }

// The texel weighted by twice its factor: red and blue truncated at /32 and
// doubled (so they move in even steps), green truncated at /16.
inline uint32_t WeightedChannel(uint32_t t, uint32_t mask, uint32_t factor, bool green) {
  const uint32_t shift = static_cast<uint32_t>(__builtin_ctz(mask));
  const uint32_t c = (t & mask) >> shift;
  return green ? c * factor >> 4 : 2 * (c * factor >> 5);
}

// Blends with the weighted texel, each channel alone: w is clamped to the
// channel's maximum where the blend saturates.
template <uint32_t Blend>
inline uint32_t WeightedBlend16(uint32_t t, uint32_t d, const RasterChannels& ch) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const uint32_t mask = ch.mask[i];
    const uint32_t shift = static_cast<uint32_t>(__builtin_ctz(mask));
    const int32_t top = static_cast<int32_t>(mask >> shift);
    const int32_t w = static_cast<int32_t>(WeightedChannel(t, mask, ch.factor[i], i == 1));
    const int32_t dc = static_cast<int32_t>((d & mask) >> shift);
    int32_t r;
    if constexpr (Blend == RASTER_ADD)
      r = dc + w < top ? dc + w : top;
    else if constexpr (Blend == RASTER_SRCSUBDEST)
      r = (w < top ? w : top) - dc;
    else
      r = dc - (w < top ? w : top);
    out |= static_cast<uint32_t>(r < 0 ? 0 : r) << shift;
  }
  return out;
}

// The colour operation of a row: the weighted blends are this family's own,
// the rest are the same as the portable ones.
template <uint32_t Flags>
inline uint32_t Blend16(uint32_t source, uint32_t dest, const RasterChannels& ch) {
  constexpr uint32_t blend = Flags & RASTER_BLENDS;
  if constexpr ((blend & RASTER_VAR) != 0 && blend != RASTER_VAR) {
    return WeightedBlend16<blend & ~RASTER_VAR>(source, dest, ch);
  } else {
    return BlendPixel16<Flags>(source, dest, ch);
  }
}

// Each of the four bytes scaled by level / 32, the top byte included.
inline uint32_t ShadeBytes(uint32_t t, uint32_t level) {
  const uint32_t even = ((t & 0x00ff00ff) * level >> 5) & 0x00ff00ff;
  const uint32_t odd = (((t >> 8) & 0x00ff00ff) * level >> 5) & 0x00ff00ff;
  return even | odd << 8;
}

// The four values from `first` a step apart, as the loops below step them.
inline __m128i Ramp(uint32_t first, uint32_t step) {
  return _mm_setr_epi32(static_cast<int32_t>(first), static_cast<int32_t>(first + step),
                        static_cast<int32_t>(first + 2 * step), static_cast<int32_t>(first + 3 * step));
}

// ShadeBytes of four pixels, each by the level of its 16-bit light lane as
// LaneLevel reads it; the lanes come unsaturated in 32 bits.
inline __m128i ShadeFour(__m128i colour, __m128i lanes) {
  const __m128i levels = _mm_and_si128(_mm_srli_epi16(_mm_packs_epi32(lanes, lanes), 10), _mm_set1_epi16(31));
  // Each pixel's level in both halves of its 32 bits, against bytes 0 and
  // 2, then bytes 1 and 3, each widened to 16 bits.
  const __m128i level = _mm_unpacklo_epi16(levels, levels);
  const __m128i even = _mm_mullo_epi16(_mm_and_si128(colour, _mm_set1_epi32(0x00ff00ff)), level);
  const __m128i odd = _mm_mullo_epi16(_mm_srli_epi16(colour, 8), level);
  return _mm_or_si128(_mm_srli_epi16(even, 5), _mm_slli_epi16(_mm_srli_epi16(odd, 5), 8));
}

// ShadeFour of eight pixels, four in each 128-bit half.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i ShadeEight(__m256i colour, __m256i lanes) {
  const __m256i levels =
      _mm256_and_si256(_mm256_srli_epi16(_mm256_packs_epi32(lanes, lanes), 10), _mm256_set1_epi16(31));
  const __m256i level = _mm256_unpacklo_epi16(levels, levels);
  const __m256i even = _mm256_mullo_epi16(_mm256_and_si256(colour, _mm256_set1_epi32(0x00ff00ff)), level);
  const __m256i odd = _mm256_mullo_epi16(_mm256_srli_epi16(colour, 8), level);
  return _mm256_or_si256(_mm256_srli_epi16(even, 5), _mm256_slli_epi16(_mm256_srli_epi16(odd, 5), 8));
}

// The 32-bit lanes of a group of four or eight pixels (see
// Pixels::RunGroups32), worked with the compiler's vector operations, which
// take the instructions of the routine they are drawn into.
using Lanes4 = uint32_t __attribute__((vector_size(16)));
using Lanes8 = uint32_t __attribute__((vector_size(32)));

// What the two widths do in instructions of their own: fetch the texels,
// shade them, and tell whether every lane is set. The lanes go by
// reference, as eight of them cannot be passed in the registers of a
// routine without AVX; those of eight are AVX2, inlined where the routine
// of eight is drawn.
inline void FetchTexels(const uint32_t* texels, const Lanes4& index, Lanes4& colour) {
  colour = Lanes4(_mm_setr_epi32(static_cast<int32_t>(texels[index[0]]), static_cast<int32_t>(texels[index[1]]),
                                 static_cast<int32_t>(texels[index[2]]), static_cast<int32_t>(texels[index[3]])));
}

[[gnu::target("avx2")]] inline void FetchTexels(const uint32_t* texels, const Lanes8& index, Lanes8& colour) {
  colour = Lanes8(_mm256_i32gather_epi32(reinterpret_cast<const int*>(texels), __m256i(index), 4));
}

inline void Shade(Lanes4& colour, const Lanes4& lanes) { colour = Lanes4(ShadeFour(__m128i(colour), __m128i(lanes))); }

[[gnu::target("avx2")]] inline void Shade(Lanes8& colour, const Lanes8& lanes) {
  colour = Lanes8(ShadeEight(__m256i(colour), __m256i(lanes)));
}

inline bool AllSet(const Lanes4& mask) { return _mm_movemask_epi8(__m128i(mask)) == 0xFFFF; }

[[gnu::target("avx2")]] inline bool AllSet(const Lanes8& mask) { return _mm256_movemask_epi8(__m256i(mask)) == -1; }

// Bytes of the palette block in front of an 8-bit texture's texels, and
// where its shade rows begin.
constexpr std::ptrdiff_t kPaletteBlockBytes = 17920;
constexpr std::ptrdiff_t kShadeRowsBytes = 16384;

// runOffsetTable and runReciprocalTable: the distance from the first to the
// last pixel of a last run of n pixels, and its reciprocal.
inline float RunOffset(int n) { return n > 1 ? static_cast<float>(n - 1) : 0.0f; }
float RunReciprocal(int n);

// The pixels of a textured span: depth and light advance per column over
// the whole span, the caller hands each run its start coordinates and steps.
template <uint32_t Flags, uint32_t Dest>
class Pixels : public raster_span::TexelKind<Flags> {
 public:
  using Kind = raster_span::TexelKind<Flags>;
  using Kind::kKey, Kind::kPalette, Kind::kShade, Kind::kTexel32, Kind::kWritesDepth, Kind::kZBuffer;
  using typename Kind::Texel;

  Pixels()
      : m_texels(static_cast<const Texel*>(RasterState.texturePixels)),
        m_uMask(RasterState.texelUMask[0]),
        m_vMask(RasterState.texelVMask[0]),
        m_shift(RasterState.texelShift),
        m_key(RasterState.colorKeyValue),
        m_channels(LoadRasterChannels()),
        m_dest(RasterState.destRow),
        m_z(reinterpret_cast<uint32_t*>(RasterState.zRow)) {}

  // The 16-bit lanes of the first pixel pair: the even pixel at L0, the odd
  // one a step further; both gain two steps after every pair, saturating.
  // With a step of one sign, a saturating sum is the unsaturated sum
  // clamped, so the lanes are kept unsaturated in 32 bits and clamped where
  // they are read, which keeps the clamp out of the loop-carried chain.
  void StartLight(int32_t first, int32_t second) {
    m_lane = static_cast<int16_t>(first);
    m_nextLane = static_cast<int16_t>(second);
    m_pairStep = static_cast<int16_t>(2 * RasterState.dIdxFixed);
  }

  uint32_t depth = 0;

  // The loop works on local copies: the destination stores could otherwise
  // alias the members and force them to be reloaded for every pixel.
  void Run(int x, int count, uint32_t u, uint32_t v, uint32_t du, uint32_t dv) {
    const Texel* const texels = m_texels;
    const uint32_t uMask = m_uMask, vMask = m_vMask, shift = m_shift, key = m_key;
    const RasterChannels channels = m_channels;
    uint8_t* const dest = m_dest;
    uint32_t* const zBuffer = m_z;
    const uint32_t dz = static_cast<uint32_t>(RasterState.dzdxFixed);
    uint32_t z = depth;
    int32_t lane = m_lane, nextLane = m_nextLane;
    const int32_t pairStep = m_pairStep;
    if constexpr (kTexel32 && Dest != RASTER_DEST_24) {
      // Past `pixels` drawn in groups, the light a pair further for every
      // two of them.
      const auto pass = [&](int pixels) {
        x += pixels;
        count -= pixels;
        const uint32_t done = static_cast<uint32_t>(pixels);
        u += done * du;
        v += done * dv;
        z += done * dz;
        if constexpr (kShade) {
          lane += pixels / 2 * pairStep;
          nextLane += pixels / 2 * pairStep;
        }
      };
      if (count >= 8 && plat::HasAvx2()) {
        const int eights = count / 8;
        RunEights32(reinterpret_cast<uint32_t*>(dest) + x, zBuffer + x, eights, u, v, du, dv, z, dz, lane, nextLane);
        pass(8 * eights);
      }
      const int fours = count / 4;
      RunFours32(reinterpret_cast<uint32_t*>(dest) + x, zBuffer + x, fours, u, v, du, dv, z, dz, lane, nextLane);
      pass(4 * fours);
    }
    for (const int end = x + count; x < end; ++x, u += du, v += dv, z += dz) {
      // The pixel takes the current lane; the lane of the pixel after next
      // is this one a pair further on.
      const int32_t light = lane;
      if constexpr (kShade) {
        lane = nextLane;
        nextLane = light + pairStep;
      }
      if constexpr (kZBuffer) {
        if (z < zBuffer[x]) continue;
      }
      const uint32_t t = texels[((u & uMask) | (v & vMask)) >> shift];
      if constexpr (kKey) {
        if (t == key) continue;
      }
      if constexpr (kWritesDepth) zBuffer[x] = z;
      Store(dest, x, t, LaneLevel(Saturate16(light)), channels, texels);
    }
    depth = z;
    m_lane = lane;
    m_nextLane = nextLane;
  }

 private:
  // Groups of four or eight pixels of 32-bit texels into 32-bit pixels, as
  // the loop of Run would draw them: the coordinates, depths and lanes step
  // in vectors, the texels are fetched into them, and the depth test and
  // the colour key become a mask over the stores.
  template <class Lanes>
  [[gnu::always_inline]] void RunGroups32(uint32_t* pixels, uint32_t* zBuffer, int groups, uint32_t u0, uint32_t v0,
                                          uint32_t du, uint32_t dv, uint32_t z0, uint32_t dz, int32_t lane,
                                          int32_t nextLane) const {
    constexpr int kWidth = sizeof(Lanes) / 4;
    // Local copies, as in Run.
    const Texel* const texels = m_texels;
    const uint32_t uMask = m_uMask, vMask = m_vMask, shift = m_shift, key = m_key;
    const uint32_t pairStep = static_cast<uint32_t>(m_pairStep);
    Lanes step{}, lanes{};
    for (int k = 0; k < kWidth; ++k) {
      step[k] = static_cast<uint32_t>(k);
      lanes[k] = static_cast<uint32_t>(k % 2 == 0 ? lane : nextLane) + static_cast<uint32_t>(k / 2) * pairStep;
    }
    Lanes u = u0 + step * du, v = v0 + step * dv, z = z0 + step * dz;
    for (int group = 0; group < groups; ++group, pixels += kWidth, zBuffer += kWidth) {
      Lanes colour, stored;
      FetchTexels(texels, ((u & uMask) | (v & vMask)) >> shift, colour);
      Lanes drawn = colour == colour;
      if constexpr (kKey) drawn &= Lanes(colour != key);
      if constexpr (kZBuffer) {
        __builtin_memcpy(&stored, zBuffer, sizeof stored);
        drawn &= Lanes(z >= stored);
      }
      if constexpr (kShade) Shade(colour, lanes);
      // Most groups draw all their pixels: they need not read what they cover.
      const bool all = !(kKey || kZBuffer) || AllSet(drawn);
      if constexpr (kWritesDepth) {
        const Lanes depth = all ? z : (drawn & z) | (~drawn & stored);
        __builtin_memcpy(zBuffer, &depth, sizeof depth);
      }
      if (!all) {
        Lanes covered;
        __builtin_memcpy(&covered, pixels, sizeof covered);
        colour = (drawn & colour) | (~drawn & covered);
      }
      __builtin_memcpy(pixels, &colour, sizeof colour);
      u += du * kWidth;
      v += dv * kWidth;
      z += dz * kWidth;
      lanes += pairStep * (kWidth / 2);
    }
  }

  void RunFours32(uint32_t* pixels, uint32_t* zBuffer, int fours, uint32_t u0, uint32_t v0, uint32_t du, uint32_t dv,
                  uint32_t z0, uint32_t dz, int32_t lane, int32_t nextLane) const {
    RunGroups32<Lanes4>(pixels, zBuffer, fours, u0, v0, du, dv, z0, dz, lane, nextLane);
  }

  // The texels of eight pixels gathered in AVX2.
  [[gnu::target("avx2"), gnu::flatten]] void RunEights32(uint32_t* pixels, uint32_t* zBuffer, int eights, uint32_t u0,
                                                         uint32_t v0, uint32_t du, uint32_t dv, uint32_t z0,
                                                         uint32_t dz, int32_t lane, int32_t nextLane) const {
    RunGroups32<Lanes8>(pixels, zBuffer, eights, u0, v0, du, dv, z0, dz, lane, nextLane);
  }

  static void Store(uint8_t* dest, int x, uint32_t t, uint32_t level, const RasterChannels& channels,
                    const Texel* texels) {
    if constexpr (kTexel32) {
      raster_span::StoreColour32<Dest>(dest, x, kShade ? ShadeBytes(t, level) : t);
    } else {
      uint16_t* pixel = reinterpret_cast<uint16_t*>(dest) + x;
      const uint32_t source = Source(t, level, channels, texels);
      if constexpr ((Flags & RASTER_BLENDS) != 0) {
        *pixel = static_cast<uint16_t>(Blend16<Flags>(source, *pixel, channels));
      } else {
        *pixel = static_cast<uint16_t>(source);
      }
    }
  }

  // Palettized texels find their palette block in front of the texels: row
  // 0 for plain colours, the shade row of the level when lit.
  static uint32_t Source(uint32_t t, uint32_t level, const RasterChannels& channels, const Texel* texels) {
    if constexpr (kPalette) {
      const uint8_t* base = reinterpret_cast<const uint8_t*>(texels);
      const uint8_t* entry = kShade ? base - kShadeRowsBytes + 512 * level : base - kPaletteBlockBytes;
      uint16_t colour;
      std::memcpy(&colour, entry + 2 * t, 2);
      return colour;
    } else {
      return kShade ? ShadePixel16(t, level, channels) : t;
    }
  }

  const Texel* m_texels;
  uint32_t m_uMask, m_vMask, m_shift, m_key;
  RasterChannels m_channels;
  uint8_t* m_dest;
  uint32_t* m_z;
  int32_t m_lane = 0, m_nextLane = 0, m_pairStep = 0;
};

// The distance from the left edge to the centre of the span's first pixel.
template <class A = MmxArithmetic>
typename A::Real FirstPixelOffset() {
  using Real = typename A::Real;
  return static_cast<Real>(RasterState.spanXStart + 1) - static_cast<Real>(RasterState.spanEdge->x);
}

template <class A>
uint32_t TruncU(typename A::Real value) {
  return static_cast<uint32_t>(A::Trunc(value));
}

template <uint32_t Flags, uint32_t Dest, class A = MmxArithmetic>
void StartPixels(Pixels<Flags, Dest>& pixels, typename A::Real dx) {
  using Real = typename A::Real;
  const RasterStateRecord& s = RasterState;
  const RasterEdge& edge = *s.spanEdge;
  if constexpr ((Flags & RASTER_GOURAUDMONO) != 0) {
    const int32_t first = A::Trunc(edge.intensity + dx * s.dIdx);
    pixels.StartLight(first, A::SecondLight(first, s.dIdxFixed, HasDepthInterpolation(Flags)));
  }
  if constexpr ((Flags & RASTER_ZBUFFER) != 0) {
    const Real q = edge.depth + dx * s.dzdx;
    // Perspective rows carry plain q: the depth is its single-precision
    // value raised to the 2^31 scale.
    pixels.depth = HasDepthInterpolation(Flags) ? TruncU<A>(ScaleBy2To31(static_cast<float>(q))) : TruncU<A>(q);
  }
}

template <uint32_t Flags, uint32_t Dest, class A = MmxArithmetic>
void LinearSpan() {
  const RasterStateRecord& s = RasterState;
  const RasterEdge& edge = *s.spanEdge;
  const typename A::Real dx = FirstPixelOffset<A>();
  Pixels<Flags, Dest> pixels;
  StartPixels<Flags, Dest, A>(pixels, dx);
  const uint32_t u = TruncU<A>(edge.u + dx * s.dudx) << 6;
  const uint32_t v = TruncU<A>(edge.v + dx * s.dvdx) << 6;
  pixels.Run(s.spanXStart, s.spanXEnd - s.spanXStart, u, v, static_cast<uint32_t>(s.dudxFixed),
             static_cast<uint32_t>(s.dvdxFixed));
}

// The step of a full 32-pixel run between two exact boundaries.
inline uint32_t RunStep(uint32_t from, uint32_t to) { return ((to >> 5) - (from >> 5)) << 6; }

// Perspective: exact coordinates every 32 pixels and at the last pixel;
// the last run always holds 1 to 32 pixels. The 32-bit-texel rows reach the
// last pixel through a reciprocal, the others through a division.
template <uint32_t Flags, uint32_t Dest>
void PerspectiveSpan() {
  const RasterStateRecord& s = RasterState;
  const RasterEdge& edge = *s.spanEdge;
  const double dx = FirstPixelOffset();
  Pixels<Flags, Dest> pixels;
  StartPixels(pixels, dx);
  double q = edge.depth + dx * s.dzdx;
  double pu = edge.u + dx * s.dudx;
  double pv = edge.v + dx * s.dvdx;
  double r = 1.0 / q;
  uint32_t ua = TruncU32(pu * r);
  uint32_t va = TruncU32(pv * r);
  const int n = s.spanXEnd - s.spanXStart;
  int runs = n >> 5;
  int last = n & 31;
  if (last == 0) {
    --runs;
    last = 32;
  }
  int x = s.spanXStart;
  for (; runs > 0; --runs, x += 32) {
    q += s.dzdx32;
    pu += s.dudx32;
    pv += s.dvdx32;
    r = 1.0 / q;
    const uint32_t ub = TruncU32(pu * r);
    const uint32_t vb = TruncU32(pv * r);
    pixels.Run(x, 32, ua << 6, va << 6, RunStep(ua, ub), RunStep(va, vb));
    ua = ub;
    va = vb;
  }
  const float keptU = static_cast<float>(pu * r);
  const float keptV = static_cast<float>(pv * r);
  const double offset = RunOffset(last);
  const double qe = q + offset * s.dzdx;
  const double se = pu + offset * s.dudx;
  const double te = pv + offset * s.dvdx;
  double ue, ve;
  if constexpr ((Flags & RASTER_TEXTURE32) != 0) {
    const double re = 1.0 / qe;
    ue = se * re;
    ve = te * re;
  } else {
    ue = se / qe;
    ve = te / qe;
  }
  const double reciprocal = RunReciprocal(last);
  const uint32_t du = TruncU32((ue - keptU) * reciprocal) << 6;
  const uint32_t dv = TruncU32((ve - keptV) * reciprocal) << 6;
  pixels.Run(x, last, ua << 6, va << 6, du, dv);
}

// Depth only: a depth not below the stored one is written; a 16-bit buffer
// compares and keeps the top half.
template <uint32_t Flags, class A = MmxArithmetic>
void DepthOnlySpan() {
  const RasterStateRecord& s = RasterState;
  using ZElement = std::conditional_t<(Flags & RASTER_Z16) != 0, uint16_t, uint32_t>;
  constexpr int kDrop = (Flags & RASTER_Z16) != 0 ? 16 : 0;
  ZElement* z = reinterpret_cast<ZElement*>(s.zRow);
  uint32_t depth = TruncU<A>(s.spanEdge->depth + FirstPixelOffset<A>() * s.dzdx);
  for (int x = s.spanXStart; x < s.spanXEnd; ++x, depth += static_cast<uint32_t>(s.dzdxFixed)) {
    const ZElement value = static_cast<ZElement>(depth >> kDrop);
    if (value >= z[x]) z[x] = value;
  }
}

inline constexpr double kLargestBelow2To31 = 2147483520.0;

// What the shadow spans share: the inputs of the scanline and the test of
// one pixel against the map.
struct ShadowScanline {
  const RasterStateRecord& s = RasterState;
  const float (&m)[4][4] = RasterState.shadowMatrix;
  const uint8_t* map = static_cast<const uint8_t*>(RasterState.texturePixels);
  const int32_t* z = reinterpret_cast<const int32_t*>(RasterState.zRow);
  uint16_t* dest = reinterpret_cast<uint16_t*>(RasterState.destRow);
  const uint16_t colour = static_cast<uint16_t>(RasterState.flatColorValue);

  // The map texel at the projected position against the point's own light
  // depth. Columns and rows outside the map (negative, too large, or no
  // number at all, which converts to 0x80000000) leave the pixel alone.
  void Shade(int x, int32_t column, int32_t row, int32_t pointDepth) const {
    if ((static_cast<uint32_t>(column) & s.textureWidthMaskNot) != 0) return;
    if ((static_cast<uint32_t>(row) & s.textureHeightMaskNot) != 0) return;
    uint16_t occluder;
    std::memcpy(&occluder, map + (static_cast<std::ptrdiff_t>(row) << s.textureRowShift) + 2 * column, 2);
    // The difference wraps in 32 bits, as the processors subtract.
    const auto nearer = static_cast<int32_t>(uint32_t{occluder} - static_cast<uint32_t>(pointDepth));
    if (nearer > s.shadowBias) dest[x] = colour;
  }
};

void ShadowSpan();
void ShadowSpanSse();

// What a set-up and walker carry along the edges.
template <uint32_t Flags>
struct Carried {
  static constexpr bool kShadow = (Flags & RASTER_SHADOW) != 0;
  static constexpr bool kQ = (Flags & RASTER_DEPTH) != 0 && !kShadow;
  static constexpr bool kUV = (Flags & RASTER_TEXTURE) != 0;
  static constexpr bool kLight = (Flags & RASTER_GOURAUDMONO) != 0;
  static constexpr bool kPerspective = HasDepthInterpolation(Flags);
  static constexpr bool kDepthRow = (Flags & RASTER_ZBUFFER) != 0;
};

template <uint32_t Flags, class A>
void PrepareVertex(RasterVertex& v) {
  using C = Carried<Flags>;
  using Real = typename A::Real;
  const RasterStateRecord& s = RasterState;
  v.x += 0.5f;
  v.y += 0.5f;
  if constexpr (C::kUV) {
    const Real q = C::kPerspective ? static_cast<Real>(v.z) : Real(1);
    v.u = static_cast<float>(static_cast<Real>(v.u) * s.uScale * q);
    v.v = static_cast<float>(static_cast<Real>(v.v) * s.vScale * q);
  }
  // Linear rows with depth carry q in the depth scale from the start.
  if constexpr (C::kQ && !C::kPerspective) v.z = A::DepthScale(v.z);
  if constexpr (C::kLight) v.c2 = static_cast<float>(static_cast<Real>(v.c2 > 1.0f ? 1.0f : v.c2) * Real(32767));
}

// The edge from upper vertex a to lower vertex b, evaluated at the centre
// of its first scanline.
template <uint32_t Flags, class A>
void BuildEdge(const RasterVertex& a, const RasterVertex& b, int32_t firstRow, int32_t endRow, RasterEdge& e,
               bool positionOnly) {
  using C = Carried<Flags>;
  using Real = typename A::Real;
  const Real k = Real(1) / (static_cast<Real>(b.y) - a.y);
  const Real prestep = static_cast<Real>(firstRow + 1) - a.y;
  e.yStart = firstRow;
  e.yEnd = endRow;
  auto interpolate = [&](float from, float to, float& value, float& step) {
    const Real d = (static_cast<Real>(to) - from) * k;
    step = static_cast<float>(d);
    value = static_cast<float>(from + d * prestep);
  };
  interpolate(a.x, b.x, e.x, e.dxdy);
  if (positionOnly) return;
  if constexpr (C::kQ) interpolate(a.z, b.z, e.depth, e.ddepthdy);
  if constexpr (C::kUV) {
    interpolate(a.u, b.u, e.u, e.dudy);
    interpolate(a.v, b.v, e.v, e.dvdy);
  }
  if constexpr (C::kLight) interpolate(a.c2, b.c2, e.intensity, e.dIdy);
}

// The edges of the triangle being drawn.
struct TriangleEdges {
  RasterEdge first, second, third;
};
extern TriangleEdges edges;

inline uint8_t* RowAddress(uint8_t* base, int32_t pitch, int32_t row) {
  return base ? base + static_cast<std::ptrdiff_t>(pitch) * row : nullptr;
}

template <uint32_t Flags>
void HandOver(RasterEdge* left, RasterEdge* right, RasterEdge* nextLeft, RasterEdge* nextRight) {
  RasterStateRecord& s = RasterState;
  s.upperLeftEdge = left;
  s.upperRightEdge = right;
  s.lowerLeftEdge = nextLeft;
  s.lowerRightEdge = nextRight;
  s.destRow = RowAddress(s.destPixels, s.destPitchBytes, left->yStart);
  s.zRow = RowAddress(s.zPixels, s.zPitchBytes, left->yStart);
  s.edgeWalkerRoutine();
}

// One fan triangle: sorted by scanline, rejected or clipped against the
// clip rectangle's scanlines, its edges built and walked.
template <uint32_t Flags, class A>
void DrawTriangle(const RasterVertex* top, const RasterVertex* middle, const RasterVertex* bottom) {
  const RasterStateRecord& s = RasterState;
  int32_t t = A::Trunc(top->y), m = A::Trunc(middle->y), b = A::Trunc(bottom->y);
  auto order = [](const RasterVertex*& v0, int32_t& r0, const RasterVertex*& v1, int32_t& r1) {
    if (r1 < r0) {
      std::swap(v0, v1);
      std::swap(r0, r1);
    }
  };
  order(top, t, middle, m);
  order(middle, m, bottom, b);
  order(top, t, middle, m);
  if (t == b || t >= s.clipBottomEx || b <= s.clipTop) return;
  const int32_t top1 = t > s.clipTop ? t : s.clipTop;
  const int32_t bottom1 = b < s.clipBottomEx ? b : s.clipBottomEx;
  const int32_t middle1 = m < s.clipBottomEx ? m : s.clipBottomEx;
  RasterEdge& e1 = edges.first;
  RasterEdge& e2 = edges.second;
  RasterEdge& e3 = edges.third;
  if (t == m || m == b) {
    // Flat top: both edges end at the bottom vertex; flat bottom: both
    // start at the top vertex. The left one has the smaller x.
    const bool flatTop = t == m;
    const RasterVertex& a1 = *top;
    const RasterVertex& a2 = flatTop ? *middle : *top;
    const RasterVertex& b1 = flatTop ? *bottom : *middle;
    BuildEdge<Flags, A>(a1, b1, top1, bottom1, e1, false);
    BuildEdge<Flags, A>(a2, *bottom, top1, bottom1, e2, false);
    const bool firstLeft = flatTop ? e1.x < e2.x : b1.x < bottom->x;
    return HandOver<Flags>(firstLeft ? &e1 : &e2, firstLeft ? &e2 : &e1, nullptr, nullptr);
  }
  BuildEdge<Flags, A>(*top, *bottom, top1, bottom1, e1, false);
  if (m <= s.clipTop) {
    BuildEdge<Flags, A>(*middle, *bottom, m > s.clipTop ? m : s.clipTop, bottom1, e2, false);
    const bool longLeft = e1.x < e2.x;
    return HandOver<Flags>(longLeft ? &e1 : &e2, longLeft ? &e2 : &e1, nullptr, nullptr);
  }
  BuildEdge<Flags, A>(*top, *middle, top1, middle1, e2, false);
  const bool secondPart = middle1 != s.clipBottomEx;
  if (e1.dxdy > e2.dxdy) {
    if (secondPart) BuildEdge<Flags, A>(*middle, *bottom, m, bottom1, e3, false);
    return HandOver<Flags>(&e2, &e1, secondPart ? &e3 : nullptr, &e1);
  }
  if (secondPart) BuildEdge<Flags, A>(*middle, *bottom, m, bottom1, e3, true);
  HandOver<Flags>(&e1, &e2, secondPart ? &e1 : nullptr, &e3);
}

template <uint32_t Flags, class A>
void TriangleSetup() {
  [[maybe_unused]] typename A::Rounding rounding;
  RasterStateRecord& s = RasterState;
  RasterVertex* vertices = s.vertexBuffer;
  // The buffer holds 64 vertices and the set-up rewrites what it reads: a
  // caller's end past them must not run it over the fields that follow.
  RasterVertex* end = std::min(s.vertexEnd, vertices + kRasterVertexCapacity);
  if (end - vertices < 3) return;
  PrepareVertex<Flags, A>(vertices[0]);
  PrepareVertex<Flags, A>(vertices[1]);
  for (RasterVertex* v = vertices + 2; v < end; ++v) {
    PrepareVertex<Flags, A>(*v);
    DrawTriangle<Flags, A>(&vertices[0], v - 1, v);
  }
}

// The per-pixel steps, once per triangle from the first edge pair. The
// integer forms are truncated from the quotient itself, before it is
// rounded into its float.
template <uint32_t Flags, class A>
void PixelSteps(const RasterEdge& left, const RasterEdge& right) {
  using C = Carried<Flags>;
  using Real = typename A::Real;
  RasterStateRecord& s = RasterState;
  const Real k = Real(1) / (static_cast<Real>(right.dxdy) - left.dxdy);
  if constexpr (C::kQ) {
    const Real dq = (static_cast<Real>(right.ddepthdy) - left.ddepthdy) * k;
    s.dzdx = static_cast<float>(dq);
    s.dzdx32 = 32.0f * s.dzdx;
    s.dzdxFixed = C::kPerspective ? A::Trunc(dq * Real(2147483648.0)) : A::Trunc(dq);
  }
  if constexpr (C::kUV) {
    const Real du = (static_cast<Real>(right.dudy) - left.dudy) * k;
    const Real dv = (static_cast<Real>(right.dvdy) - left.dvdy) * k;
    s.dudx = static_cast<float>(du);
    s.dvdx = static_cast<float>(dv);
    s.dudx32 = 32.0f * s.dudx;
    s.dvdx32 = 32.0f * s.dvdx;
    s.dudxFixed = static_cast<int32_t>(TruncU<A>(du) << 6);
    s.dvdxFixed = static_cast<int32_t>(TruncU<A>(dv) << 6);
  }
  if constexpr (C::kLight) {
    const Real dl = (static_cast<Real>(right.dIdy) - left.dIdy) * k;
    s.dIdx = static_cast<float>(dl);
    s.dIdxFixed = A::Trunc(dl);
  }
  if constexpr (C::kShadow) {
    // The ray factors of column 0 at the top of the first scanline.
    const float(&m)[4][4] = s.shadowMatrix;
    const Real y = static_cast<Real>(left.yStart);
    s.shadowRowQ = static_cast<float>(m[2][0] + y * m[0][0]);
    s.shadowRowS = static_cast<float>(m[2][2] + y * m[0][2]);
    s.shadowRowT = static_cast<float>(m[2][3] + y * m[0][3]);
  }
}

template <uint32_t Flags, class A>
void WalkPart(int32_t firstRow, int32_t endRow, RasterEdge* left, RasterEdge* right) {
  using C = Carried<Flags>;
  RasterStateRecord& s = RasterState;
  s.spanEdge = left;
  for (int32_t row = firstRow; row < endRow; ++row) {
    const int32_t first = A::Trunc(left->x);
    const int32_t end = A::Trunc(right->x);
    s.spanXStart = first > s.clipLeft ? first : s.clipLeft;
    s.spanXEnd = end < s.clipRightEx ? end : s.clipRightEx;
    if (s.spanXStart < s.spanXEnd) s.spanRoutine();
    if (s.destRow) s.destRow += s.destPitchBytes;
    if constexpr (C::kDepthRow) {
      if (s.zRow) s.zRow += s.zPitchBytes;
    }
    right->x += right->dxdy;
    left->x += left->dxdy;
    if constexpr (C::kQ) left->depth += left->ddepthdy;
    if constexpr (C::kUV) {
      left->u += left->dudy;
      left->v += left->dvdy;
    }
    if constexpr (C::kLight) left->intensity += left->dIdy;
    if constexpr (C::kShadow) {
      s.shadowRowQ += s.shadowMatrix[0][0];
      s.shadowRowS += s.shadowMatrix[0][2];
      s.shadowRowT += s.shadowMatrix[0][3];
    }
  }
}

// A left edge that goes on into the second part has been stepped past the
// first part's last scanline with the rest; a new one starts at its own.
template <uint32_t Flags, class A>
void EdgeWalker() {
  RasterStateRecord& s = RasterState;
  RasterEdge* left = s.upperLeftEdge;
  RasterEdge* right = s.upperRightEdge;
  PixelSteps<Flags, A>(*left, *right);
  const int32_t partEnd = left->yEnd < right->yEnd ? left->yEnd : right->yEnd;
  WalkPart<Flags, A>(left->yStart, partEnd, left, right);
  if (s.lowerLeftEdge) WalkPart<Flags, A>(partEnd, s.lowerRightEdge->yEnd, s.lowerLeftEdge, s.lowerRightEdge);
}

}  // namespace raster_mmx

// The span routine of an MMX or Pentium II/III row with these feature
// flags (without RASTER_LINEAR_TWIN) and destination bits.
template <uint32_t Flags, uint32_t Dest>
void RasterMmxSpan() {
  if constexpr ((Flags & RASTER_SHADOW) != 0) {
    raster_mmx::ShadowSpan();
  } else if constexpr ((Flags & RASTER_TEXTURE) != 0 && HasDepthInterpolation(Flags)) {
    raster_mmx::PerspectiveSpan<Flags, Dest>();
  } else if constexpr ((Flags & RASTER_TEXTURE) != 0) {
    raster_mmx::LinearSpan<Flags, Dest>();
  } else {
    raster_mmx::DepthOnlySpan<Flags>();
  }
}

// Set-up and walker of the rows whose flags give these set-up flags.
template <uint32_t SetupFlags>
void RasterMmxSetup() {
  raster_mmx::TriangleSetup<SetupFlags, raster_mmx::MmxArithmetic>();
}
template <uint32_t SetupFlags>
void RasterMmxWalker() {
  raster_mmx::EdgeWalker<SetupFlags, raster_mmx::MmxArithmetic>();
}
