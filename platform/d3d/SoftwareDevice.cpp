#include "platform/d3d/SoftwareDevice.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "platform/system/CpuFeatures.h"

namespace plat {

namespace {

// A colour as four channels of 0..255 in one register, blue in the lowest
// lane and alpha in the highest (the order of a pixel's bytes), kept
// unrounded until it is stored so that filtering, the stage operation and the
// blend round once. Every channel goes through the same operations in the
// same order as it would one at a time, so the lanes change no result.
using Rgba = __m128;

Rgba Splat(float value) { return _mm_set1_ps(value); }

Rgba Unpack(uint32_t argb) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(argb));
  return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

float AlphaOf(Rgba c) { return _mm_cvtss_f32(_mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3))); }

// Each channel rounded half up and clamped to 0..255, packed as 0xAARRGGBB.
uint32_t Pack(Rgba c) {
  const __m128i whole = _mm_cvttps_epi32(c + Splat(0.5f));
  const __m128i words = _mm_packs_epi32(whole, whole);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
}

int Round(float channel) { return std::clamp(static_cast<int>(channel + 0.5f), 0, 255); }

Rgba Full() { return Splat(255.0f); }
Rgba Mul(Rgba a, Rgba b) { return a * b * Splat(1.0f / 255.0f); }
Rgba Min255(Rgba c) { return _mm_min_ps(c, Full()); }

// Where a stage argument comes from.
enum Source { kTexel, kDiffuse, kFactor };

Source SourceOf(uint32_t arg) {
  switch (arg & 0xF) {
    case D3DTA_TEXTURE: return kTexel;
    case D3DTA_TFACTOR: return kFactor;
    default: return kDiffuse;
  }
}

// Fragments shaded together, one stage at a time (see ShadeSpan).
constexpr int kStretch = 16;

// A comparison as one bit for each outcome of comparing: unordered (a NaN),
// less, equal and greater. Testing a bit costs no jump through a table per
// pixel, as a switch on the comparison would.
uint32_t PassingOutcomes(uint32_t func) {
  constexpr uint32_t unordered = 1, less = 2, equal = 4, greater = 16;
  switch (func) {
    case D3DCMP_NEVER: return 0;
    case D3DCMP_LESS: return less;
    case D3DCMP_EQUAL: return equal;
    case D3DCMP_LESSEQUAL: return less | equal;
    case D3DCMP_GREATER: return greater;
    case D3DCMP_NOTEQUAL: return unordered | less | greater;
    case D3DCMP_GREATEREQUAL: return equal | greater;
    default: return unordered | less | equal | greater;
  }
}

// The per-pixel stages below are forced inline: the spans are many
// instances, and left to itself the compiler calls the stages out of line.

// The per-draw reading of the device state.
struct Pipeline {
  const uint32_t* texels = nullptr;  // null without a texture
  int width = 0;
  int height = 0;
  bool wrapU = true;
  bool wrapV = true;
  bool wrapsByDivision = false;  // a wrapped side that is no power of two
  bool linear = false;
  uint32_t colorOp = D3DTOP_MODULATE;
  Source colorArg1 = kTexel;
  Source colorArg2 = kDiffuse;
  uint32_t alphaOp = D3DTOP_SELECTARG1;
  Source alphaArg1 = kTexel;
  Source alphaArg2 = kDiffuse;
  Rgba factor[kStretch];  // the texture factor, once per fragment of a stretch
  bool alphaTest = false;
  uint32_t alphaPasses = 0;  // as PassingOutcomes gives
  int alphaRef = 0;
  bool blend = false;
  uint32_t sourceBlend = D3DBLEND_ONE;  // the two-in-one modes already split
  uint32_t destinationBlend = D3DBLEND_ZERO;
  bool zTest = false;
  bool zWrite = false;
  uint32_t zPasses = 0;
  // Whether the integer spans draw these states (see ShadeSpanInteger),
  // whether their stage takes the diffuse colour and the texture factor,
  // and how it multiplies, as 16-bit lanes of two colours: the texel, with
  // 255 in the lanes that leave it out, by the diffuse colour in its lanes
  // and `constant` in the others (the factor where it is taken, else 255).
  // Whether the blend adds the source whole (a premultiplied colour over
  // the target) or by its alpha.
  bool integer = false;
  bool eight = false;  // eight pixels at a time (see ShadeSpanIntegerEight)
  bool diffuseUsed = false;
  bool factorUsed = false;
  bool premultiplied = false;
  __m128i texelUnused = _mm_setzero_si128();
  __m128i diffuseLanes = _mm_setzero_si128();
  __m128i constant = _mm_setzero_si128();
};

// What a stage operation multiplies, as Operate applies it: whether the
// texel, and which of the diffuse colour and the texture factor. Not
// drawable where the integer spans cannot apply it.
struct Operands {
  bool drawable = false;
  bool texel = false;
  bool diffuse = false;
  bool factor = false;
};

Operands OperandsOf(uint32_t op, Source a, Source b) {
  const auto taking = [](Source source) {
    return Operands{true, source == kTexel, source == kDiffuse, source == kFactor};
  };
  switch (op) {
    case D3DTOP_SELECTARG1: return taking(a);
    case D3DTOP_SELECTARG2: return taking(b);
    case D3DTOP_MODULATE: {
      if ((a == kTexel) == (b == kTexel)) return {};
      Operands both = taking(a == kTexel ? b : a);
      both.texel = true;
      return both;
    }
    case D3DTOP_MODULATE2X: return {};
    default: return taking(kDiffuse);
  }
}

// Colours of the integer spans: four channels of 0..255 as 16-bit lanes,
// blue in the lowest and alpha in the fourth.
using Channels = __m128i;

Channels Widen(uint32_t argb) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(argb)), _mm_setzero_si128());
}

// The 16-bit lanes of blue, green and red, or of alpha alone, as a mask
// over the two colours of a register.
__m128i ChannelLanes(bool colour) {
  return colour ? _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0) : _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
}

// The states the integer spans draw: a texture that wraps by masking, the
// stage multiplying no more than the texel by the diffuse colour or the
// texture factor, and either no blend or the source over the target by its
// alpha, by its alpha or whole.
void ChooseIntegerSpans(Pipeline& p, uint32_t factor) {
  const Operands colour = OperandsOf(p.colorOp, p.colorArg1, p.colorArg2);
  const Operands alpha = OperandsOf(p.alphaOp, p.alphaArg1, p.alphaArg2);
  const bool overTarget = p.destinationBlend == D3DBLEND_INVSRCALPHA &&
                          (p.sourceBlend == D3DBLEND_SRCALPHA || p.sourceBlend == D3DBLEND_ONE);
  p.integer = p.texels != nullptr && !p.wrapsByDivision && colour.drawable && alpha.drawable && (!p.blend || overTarget);
  p.premultiplied = p.sourceBlend == D3DBLEND_ONE;
  p.diffuseUsed = colour.diffuse || alpha.diffuse;
  p.factorUsed = colour.factor || alpha.factor;
  const __m128i byteMax = _mm_set1_epi16(255);
  const __m128i factorChannels = _mm_unpacklo_epi64(Widen(factor), Widen(factor));
  for (const auto& [operands, lanes] : {std::pair{colour, ChannelLanes(true)}, std::pair{alpha, ChannelLanes(false)}}) {
    const __m128i mask = _mm_and_si128(lanes, byteMax);
    if (!operands.texel) p.texelUnused = _mm_or_si128(p.texelUnused, mask);
    if (operands.diffuse) p.diffuseLanes = _mm_or_si128(p.diffuseLanes, lanes);
    const __m128i other = operands.factor ? _mm_and_si128(lanes, factorChannels) : operands.diffuse ? _mm_setzero_si128() : mask;
    p.constant = _mm_or_si128(p.constant, other);
  }
}

Pipeline ReadState(const DeviceState& state, bool exact, bool eight) {
  Pipeline p;
  if (state.texture != nullptr) {
    p.texels = state.texture->Texels();
    p.width = static_cast<int>(state.texture->Width());
    p.height = static_cast<int>(state.texture->Height());
  }
  p.wrapU = state.Stage0(D3DTSS_ADDRESSU) != D3DTADDRESS_CLAMP;
  p.wrapV = state.Stage0(D3DTSS_ADDRESSV) != D3DTADDRESS_CLAMP;
  const auto powerOfTwo = [](int size) { return (size & (size - 1)) == 0; };
  p.wrapsByDivision = (p.wrapU && !powerOfTwo(p.width)) || (p.wrapV && !powerOfTwo(p.height));
  p.linear = state.Stage0(D3DTSS_MAGFILTER) == D3DTFG_LINEAR;
  p.colorOp = state.Stage0(D3DTSS_COLOROP);
  p.colorArg1 = SourceOf(state.Stage0(D3DTSS_COLORARG1));
  p.colorArg2 = SourceOf(state.Stage0(D3DTSS_COLORARG2));
  p.alphaOp = state.Stage0(D3DTSS_ALPHAOP);
  p.alphaArg1 = SourceOf(state.Stage0(D3DTSS_ALPHAARG1));
  p.alphaArg2 = SourceOf(state.Stage0(D3DTSS_ALPHAARG2));
  std::fill(std::begin(p.factor), std::end(p.factor), Unpack(state.render[D3DRS_TEXTUREFACTOR]));
  p.alphaTest = state.render[D3DRS_ALPHATESTENABLE] != 0;
  p.alphaPasses = PassingOutcomes(state.render[D3DRS_ALPHAFUNC]);
  p.alphaRef = static_cast<int>(state.render[D3DRS_ALPHAREF] & 0xFF);
  p.blend = state.render[D3DRS_ALPHABLENDENABLE] != 0;
  p.sourceBlend = state.render[D3DRS_SRCBLEND];
  p.destinationBlend = state.render[D3DRS_DESTBLEND];
  if (p.sourceBlend == D3DBLEND_BOTHSRCALPHA) {
    p.sourceBlend = D3DBLEND_SRCALPHA;
    p.destinationBlend = D3DBLEND_INVSRCALPHA;
  } else if (p.sourceBlend == D3DBLEND_BOTHINVSRCALPHA) {
    p.sourceBlend = D3DBLEND_INVSRCALPHA;
    p.destinationBlend = D3DBLEND_SRCALPHA;
  }
  p.zTest = state.render[D3DRS_ZENABLE] != 0;
  p.zWrite = p.zTest && state.render[D3DRS_ZWRITEENABLE] != 0;
  p.zPasses = PassingOutcomes(state.render[D3DRS_ZFUNC]);
  if (!exact) ChooseIntegerSpans(p, state.render[D3DRS_TEXTUREFACTOR]);
  p.eight = p.integer && eight && HasAvx2();
  return p;
}

template <typename T>
[[gnu::always_inline]] inline bool Passes(uint32_t outcomes, T value, T reference) {
  const int outcome = (value < reference) + 2 * (value == reference) + 4 * (value > reference);
  return (outcomes >> outcome & 1) != 0;
}

[[gnu::always_inline]] inline int Address(int i, int size, bool wrap) {
  if (wrap) {
    // Texture sizes are nearly always powers of two: a mask, not a division.
    if ((size & (size - 1)) == 0) return i & (size - 1);
    i %= size;
    return i < 0 ? i + size : i;
  }
  return std::clamp(i, 0, size - 1);
}

// Integer part for coordinates far outside the texture too; truncation
// moved down for negative fractions, as a call to floor would be per pixel.
[[gnu::always_inline]] inline int Floor(float s) {
  const float bounded = std::clamp(s, -1.0e8f, 1.0e8f);
  const int whole = static_cast<int>(bounded);
  return whole - (bounded < static_cast<float>(whole) ? 1 : 0);
}

enum class Filter { kNone, kPoint, kLinear };

// The texel at (u, v); without a texture, opaque white.
template <Filter kFilter>
[[gnu::always_inline]] inline Rgba Sample(const Pipeline& p, float u, float v) {
  if constexpr (kFilter == Filter::kNone) {
    return Full();
  } else {
    const int w = p.width;
    const int h = p.height;
    const uint32_t* texels = p.texels;
    if constexpr (kFilter == Filter::kPoint) {
      const int x = Address(Floor(u * static_cast<float>(w)), w, p.wrapU);
      const int y = Address(Floor(v * static_cast<float>(h)), h, p.wrapV);
      return Unpack(texels[y * w + x]);
    } else {
      const float s = u * static_cast<float>(w) - 0.5f;
      const float t = v * static_cast<float>(h) - 0.5f;
      const int x0 = Floor(s);
      const int y0 = Floor(t);
      const Rgba fx = Splat(s - static_cast<float>(x0));
      const Rgba fy = Splat(t - static_cast<float>(y0));
      const int xa = Address(x0, w, p.wrapU), xb = Address(x0 + 1, w, p.wrapU);
      const int ya = Address(y0, h, p.wrapV), yb = Address(y0 + 1, h, p.wrapV);
      const Rgba one = Splat(1.0f);
      const Rgba top = (one - fx) * Unpack(texels[ya * w + xa]) + fx * Unpack(texels[ya * w + xb]);
      const Rgba bottom = (one - fx) * Unpack(texels[yb * w + xa]) + fx * Unpack(texels[yb * w + xb]);
      return (one - fy) * top + fy * bottom;
    }
  }
}

// Four fragments' texels at once, one fragment per lane: coordinates,
// addresses and the filter take the same operations in the same order as
// Sample does for one, so the texels are the same. Wrapping sides are
// powers of two here.
using Lanes = __m128i;

struct Floored {
  Lanes whole;
  Rgba fraction;
};

[[gnu::always_inline]] inline Floored FloorFour(Rgba s) {
  // With the bound first, the lanes pick what std::clamp picks, a NaN too.
  const Rgba bounded = _mm_max_ps(Splat(-1.0e8f), _mm_min_ps(Splat(1.0e8f), s));
  const Lanes whole = _mm_cvttps_epi32(bounded);
  const Lanes floored = _mm_add_epi32(whole, _mm_castps_si128(_mm_cmplt_ps(bounded, _mm_cvtepi32_ps(whole))));
  return {floored, s - _mm_cvtepi32_ps(floored)};
}

[[gnu::always_inline]] inline Lanes AddressFour(Lanes i, int size, bool wrap) {
  const Lanes last = _mm_set1_epi32(size - 1);
  if (wrap) return _mm_and_si128(i, last);
  const Lanes low = _mm_andnot_si128(_mm_srai_epi32(i, 31), i);
  const Lanes over = _mm_cmpgt_epi32(low, last);
  return _mm_or_si128(_mm_and_si128(over, last), _mm_andnot_si128(over, low));
}

// The texels at rows `y` and columns `x`.
[[gnu::always_inline]] inline Lanes GatherFour(const Pipeline& p, Lanes y, Lanes x) {
  const Lanes width = _mm_set1_epi32(p.width);
  const Lanes even = _mm_mul_epu32(y, width);
  const Lanes odd = _mm_mul_epu32(_mm_srli_epi64(y, 32), width);
  const Lanes rows = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                        _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
  alignas(16) int32_t at[4];
  _mm_store_si128(reinterpret_cast<Lanes*>(at), _mm_add_epi32(rows, x));
  const uint32_t* texels = p.texels;
  return _mm_setr_epi32(static_cast<int>(texels[at[0]]), static_cast<int>(texels[at[1]]),
                        static_cast<int>(texels[at[2]]), static_cast<int>(texels[at[3]]));
}

[[gnu::always_inline]] inline Rgba ChannelOf(Lanes texels, int shift) {
  return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(texels, shift), _mm_set1_epi32(0xFF)));
}

template <Filter kFilter>
[[gnu::always_inline]] inline void SampleFour(const Pipeline& p, const float* u, const float* v, Rgba* texel) {
  const Rgba width = Splat(static_cast<float>(p.width));
  const Rgba height = Splat(static_cast<float>(p.height));
  if constexpr (kFilter == Filter::kPoint) {
    const Lanes x = AddressFour(FloorFour(_mm_loadu_ps(u) * width).whole, p.width, p.wrapU);
    const Lanes y = AddressFour(FloorFour(_mm_loadu_ps(v) * height).whole, p.height, p.wrapV);
    alignas(16) uint32_t texels[4];
    _mm_store_si128(reinterpret_cast<Lanes*>(texels), GatherFour(p, y, x));
    for (int k = 0; k < 4; ++k) texel[k] = Unpack(texels[k]);
  } else {
    const Floored s = FloorFour(_mm_loadu_ps(u) * width - Splat(0.5f));
    const Floored t = FloorFour(_mm_loadu_ps(v) * height - Splat(0.5f));
    const Lanes one = _mm_set1_epi32(1);
    const Lanes xa = AddressFour(s.whole, p.width, p.wrapU);
    const Lanes xb = AddressFour(_mm_add_epi32(s.whole, one), p.width, p.wrapU);
    const Lanes ya = AddressFour(t.whole, p.height, p.wrapV);
    const Lanes yb = AddressFour(_mm_add_epi32(t.whole, one), p.height, p.wrapV);
    const Lanes c00 = GatherFour(p, ya, xa), c10 = GatherFour(p, ya, xb);
    const Lanes c01 = GatherFour(p, yb, xa), c11 = GatherFour(p, yb, xb);
    const Rgba fx = s.fraction, fy = t.fraction;
    const Rgba restX = Splat(1.0f) - fx, restY = Splat(1.0f) - fy;
    Rgba channel[4];
    for (int c = 0; c < 4; ++c) {
      const int shift = 8 * c;
      const Rgba top = restX * ChannelOf(c00, shift) + fx * ChannelOf(c10, shift);
      const Rgba bottom = restX * ChannelOf(c01, shift) + fx * ChannelOf(c11, shift);
      channel[c] = restY * top + fy * bottom;
    }
    _MM_TRANSPOSE4_PS(channel[0], channel[1], channel[2], channel[3]);
    for (int k = 0; k < 4; ++k) texel[k] = channel[k];
  }
}

// The operations of the stage and the blend over the fragments of a
// stretch: each is chosen once for them all, and a selection hands on its
// argument itself.
const Rgba* Operate(uint32_t op, const Rgba* a, const Rgba* b, const Rgba* diffuse, int count, Rgba* out) {
  switch (op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    case D3DTOP_MODULATE:
      for (int k = 0; k < count; ++k) out[k] = Mul(a[k], b[k]);
      return out;
    case D3DTOP_MODULATE2X:
      for (int k = 0; k < count; ++k) out[k] = Min255(Splat(2) * Mul(a[k], b[k]));
      return out;
    default: return diffuse;
  }
}

// The stage's colour operation gives red, green and blue, its alpha
// operation the alpha lane.
void Combine(const Pipeline& p, const Rgba* texel, const Rgba* diffuse, int count, Rgba* colour) {
  const Rgba* sources[] = {texel, diffuse, p.factor};
  Rgba colourResult[kStretch], alphaResult[kStretch];
  const Rgba* c = Operate(p.colorOp, sources[p.colorArg1], sources[p.colorArg2], diffuse, count, colourResult);
  const Rgba* a = Operate(p.alphaOp, sources[p.alphaArg1], sources[p.alphaArg2], diffuse, count, alphaResult);
  const __m128 alphaLane = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
  for (int k = 0; k < count; ++k) colour[k] = _mm_or_ps(_mm_andnot_ps(alphaLane, c[k]), _mm_and_ps(alphaLane, a[k]));
}

Rgba AlphaEverywhere(Rgba c) { return _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 3, 3, 3)); }

// The blend factor of every colour channel.
const Rgba* Factor(uint32_t blend, const Rgba* source, const Rgba* destination, int count, Rgba* out) {
  const auto fill = [&](auto factorOf) {
    for (int k = 0; k < count; ++k) out[k] = factorOf(k);
    return out;
  };
  switch (blend) {
    case D3DBLEND_ZERO:
    case D3DBLEND_INVDESTALPHA: return fill([](int) { return Splat(0); });
    case D3DBLEND_SRCCOLOR: return source;
    case D3DBLEND_INVSRCCOLOR: return fill([&](int k) { return Full() - source[k]; });
    case D3DBLEND_SRCALPHA: return fill([&](int k) { return AlphaEverywhere(source[k]); });
    case D3DBLEND_INVSRCALPHA: return fill([&](int k) { return Full() - AlphaEverywhere(source[k]); });
    case D3DBLEND_DESTCOLOR: return destination;
    case D3DBLEND_INVDESTCOLOR: return fill([&](int k) { return Full() - destination[k]; });
    default: return fill([](int) { return Full(); });  // ONE, and the destination's alpha, which is always full
  }
}

// Blends `colour` over `destination` in place. The alpha lane comes out
// meaningless: targets keep no alpha.
void Blend(const Pipeline& p, Rgba* colour, const Rgba* destination, int count) {
  Rgba sourceFactors[kStretch], destinationFactors[kStretch];
  const Rgba* s = Factor(p.sourceBlend, colour, destination, count, sourceFactors);
  const Rgba* d = Factor(p.destinationBlend, colour, destination, count, destinationFactors);
  for (int k = 0; k < count; ++k) colour[k] = Min255(Mul(colour[k], s[k]) + Mul(destination[k], d[k]));
}

// The two pixel layouts of a target: reading a pixel as a colour and
// storing one, as colours or as packed 0xAARRGGBB.
struct Xrgb8888 {
  using Pixel = uint32_t;
  static constexpr Pixel kKept = 0xFF000000;
  static uint32_t ReadPacked(Pixel pixel) { return pixel | 0xFF000000; }
  // The byte above red stays as it was.
  static Pixel WritePacked(Pixel old, uint32_t packed) { return (old & 0xFF000000) | (packed & 0x00FFFFFF); }
  static Rgba Read(Pixel pixel) { return Unpack(ReadPacked(pixel)); }
  static Pixel Write(Pixel old, Rgba c) { return WritePacked(old, Pack(c)); }
};

struct Rgb565 {
  using Pixel = uint16_t;
  static constexpr Pixel kKept = 0;
  static uint32_t ReadPacked(Pixel pixel) {
    const uint32_t r = pixel >> 11, g = pixel >> 5 & 63, b = pixel & 31;
    return 0xFF000000 | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
  }
  static Pixel WritePacked(Pixel, uint32_t packed) {
    return static_cast<Pixel>((packed >> 19 & 31) << 11 | (packed >> 10 & 63) << 5 | (packed >> 3 & 31));
  }
  static Rgba Read(Pixel pixel) { return Unpack(ReadPacked(pixel)); }
  static Pixel Write(Pixel old, Rgba c) { return WritePacked(old, Pack(c)); }
};

// The attributes of one pixel of a span and their steps to the next: depth
// and rhw linearly, the rest divided by w so that they are linear in screen
// space too. Stepped in single precision, as the plane is only evaluated
// afresh at the start of each span.
struct Gradient {
  float z = 0;
  float q = 0;
  float u = 0;
  float v = 0;
  Rgba colour = Splat(0);

  void Add(const Gradient& step) {
    z += step.z;
    q += step.q;
    u += step.u;
    v += step.v;
    colour = colour + step.colour;
  }
};

// One run of pixels of a row, all inside the triangle.
struct Span {
  void* pixels;
  float* depth;
  int count;
};

using SpanRoutine = void (*)(const Pipeline&, const Span&, Gradient, const Gradient&);

// The pixels of a stretch of a span that pass the depth range, the depth
// test and rhw, with what they carry into sampling and shading.
struct Fragments {
  int count = 0;
  int index[kStretch];  // from the stretch's first pixel
  float z[kStretch];
  float u[kStretch];
  float v[kStretch];
  Rgba diffuse[kStretch];
  Rgba texel[kStretch];
  Rgba colour[kStretch];
};

// The fragments of the next `count` pixels, stepping `at` past them.
template <bool kZTest>
void CollectFragments(const Pipeline& p, Gradient& at, const Gradient& step, int count, const float* depths,
                      Fragments& f) {
  f.count = 0;
  for (int i = 0; i < count; ++i, at.Add(step)) {
    const float z = at.z;
    if (!(z >= 0.0f && z <= 1.0f)) continue;
    if (kZTest && !Passes(p.zPasses, z, depths[i])) continue;
    if (!(at.q > 0.0f)) continue;
    const float w = 1.0f / at.q;
    f.index[f.count] = i;
    f.z[f.count] = z;
    f.u[f.count] = at.u * w;
    f.v[f.count] = at.v * w;
    f.diffuse[f.count] = at.colour * Splat(w);
    ++f.count;
  }
}

// Drops the fragments whose alpha fails the alpha test.
void KeepAlphaPassing(const Pipeline& p, Fragments& f) {
  int kept = 0;
  for (int k = 0; k < f.count; ++k) {
    if (!Passes(p.alphaPasses, Round(AlphaOf(f.colour[k])), p.alphaRef)) continue;
    f.index[kept] = f.index[k];
    f.z[kept] = f.z[k];
    f.colour[kept] = f.colour[k];
    ++kept;
  }
  f.count = kept;
}

// The texels of every fragment, four at a time where the texture allows;
// the lanes past the last fragment sample (0, 0) and are not used.
template <Filter kFilter>
void SampleAll(const Pipeline& p, Fragments& f) {
  if (kFilter == Filter::kNone || p.wrapsByDivision) {
    for (int k = 0; k < f.count; ++k) f.texel[k] = Sample<kFilter>(p, f.u[k], f.v[k]);
    return;
  }
  for (int k = f.count; k % 4 != 0; ++k) f.u[k] = f.v[k] = 0.0f;
  for (int k = 0; k < f.count; k += 4) SampleFour<kFilter>(p, f.u + k, f.v + k, f.texel + k);
}

// A span for one target layout, filter, blend and depth test, fixed at
// compile time so that the per-pixel work holds no test of them. It runs in
// stretches of a few pixels, one stage at a time over the whole stretch: one
// pixel's work from rhw to the stored colour is a long chain of dependent
// steps, and stage by stage the processor overlaps the steps of several
// pixels instead of waiting on each chain in turn.
template <typename Layout, Filter kFilter, bool kBlend, bool kZTest>
void ShadeSpan(const Pipeline& p, const Span& span, Gradient at, const Gradient& step) {
  Fragments f;
  for (int first = 0; first < span.count; first += kStretch) {
    const int count = std::min(kStretch, span.count - first);
    auto* pixels = static_cast<typename Layout::Pixel*>(span.pixels) + first;
    float* depths = span.depth + first;
    CollectFragments<kZTest>(p, at, step, count, depths, f);
    SampleAll<kFilter>(p, f);
    Combine(p, f.texel, f.diffuse, f.count, f.colour);
    if (p.alphaTest) KeepAlphaPassing(p, f);
    if (kBlend) {
      Rgba destination[kStretch];
      for (int k = 0; k < f.count; ++k) destination[k] = Layout::Read(pixels[f.index[k]]);
      Blend(p, f.colour, destination, f.count);
    }
    for (int k = 0; k < f.count; ++k) {
      auto& pixel = pixels[f.index[k]];
      pixel = Layout::Write(pixel, f.colour[k]);
      if (kZTest && p.zWrite) depths[f.index[k]] = f.z[k];
    }
  }
}

// Lanes of 0..65025 divided by 255 and rounded to nearest, exactly: a
// channel times 255 comes back as itself.
Channels Divide255(Channels x) {
  const Channels biased = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(biased, _mm_srli_epi16(biased, 8)), 8);
}

// The attributes `count` pixels along from `start`, each from the start
// itself rather than stepped, so that no error gathers along a span.
Gradient Along(const Gradient& start, const Gradient& step, int count) {
  const float n = static_cast<float>(count);
  return {start.z + step.z * n, start.q + step.q * n, start.u + step.u * n, start.v + step.v * n,
          start.colour + step.colour * Splat(n)};
}

// Where the integer spans take the perspective afresh: between, texture
// coordinates and colours follow straight lines, off by a small fraction
// of a texel, where the exact spans divide at every pixel.
constexpr int kCorrectionStep = 8;

// Texture coordinates in texels as the filter reads them (less half a
// texel for the linear filter) and the diffuse colour, at one pixel.
struct Knot {
  float s = 0;
  float t = 0;
  Rgba diffuse = Splat(0);
};

// Coordinates are kept in 16.16 fixed point, so that those of two knots
// stay apart by less than the range of an int.
constexpr float kCoordinateLimit = 16000.0f;

int32_t Fixed(float coordinate) { return static_cast<int32_t>(coordinate * 65536.0f); }

// False where rhw is not positive or a coordinate is beyond the fixed point.
// The diffuse colour only where the stage takes it.
template <Filter kFilter, bool kDiffuse>
[[gnu::always_inline]] inline bool KnotAt(const Pipeline& p, const Gradient& at, Knot& knot) {
  if (!(at.q > 0.0f)) return false;
  const float w = 1.0f / at.q;
  const float half = kFilter == Filter::kLinear ? 0.5f : 0.0f;
  knot.s = at.u * w * static_cast<float>(p.width) - half;
  knot.t = at.v * w * static_cast<float>(p.height) - half;
  if (kDiffuse) knot.diffuse = _mm_max_ps(Splat(0.0f), Min255(at.colour * Splat(w)));
  return std::abs(knot.s) < kCoordinateLimit && std::abs(knot.t) < kCoordinateLimit;
}

// What the pixels of a stretch sample with and shade by: texture
// coordinates in 16.16 fixed point and the diffuse colour in 32-bit lanes
// of 8.8 fixed point, half a level up so that the whole part is the channel
// rounded. Each segment between two knots holds the values at its first
// pixel and their steps per pixel: pixel j of it takes the value plus j
// steps, as a running sum of the steps in 32-bit integers would, but the
// last pixel of the span, which is a knot of its own. Interpolate sets
// every member that is read, and nothing else is cleared: a stretch's
// segments and depths are a few hundred bytes, too many to clear for each
// row of a small triangle.
struct Segment {
  int32_t s;
  int32_t t;
  int32_t sStep;
  int32_t tStep;
  Lanes diffuse;
  Lanes diffuseStep;
};

struct Interpolated {
  Segment segment[kStretch / kCorrectionStep + 1];
  int last = kStretch;  // the span's last pixel, where it ends a segment early
  Segment lastPixel;

  int32_t Step(int32_t value, int32_t step, int j) const {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(j) * static_cast<uint32_t>(step));
  }
  const Segment& Of(int i) const { return segment[i / kCorrectionStep]; }
  int32_t S(int i) const { return i == last ? lastPixel.s : Step(Of(i).s, Of(i).sStep, i % kCorrectionStep); }
  int32_t T(int i) const { return i == last ? lastPixel.t : Step(Of(i).t, Of(i).tStep, i % kCorrectionStep); }
  Lanes Diffuse(int i) const {
    if (i == last) return lastPixel.diffuse;
    const Segment& from = Of(i);
    Lanes value = from.diffuse;
    for (int j = 0; j < i % kCorrectionStep; ++j) value = _mm_add_epi32(value, from.diffuseStep);
    return value;
  }
};

template <bool kDiffuse>
[[gnu::always_inline]] inline void SetKnot(Segment& out, const Knot& knot) {
  out.s = Fixed(knot.s);
  out.t = Fixed(knot.t);
  // Until the next knot gives them: a segment that starts at the span's
  // last pixel is read there alone, its steps taken zero times.
  out.sStep = out.tStep = 0;
  if (kDiffuse) {
    out.diffuse = _mm_cvtps_epi32((knot.diffuse + Splat(0.5f)) * Splat(256.0f));
    out.diffuseStep = _mm_setzero_si128();
  }
}

// The `count` pixels of the stretch at `first` of a span of `length`
// pixels from `start`: exact every kCorrectionStep pixels from the span's
// start and at its last pixel. `from` is the knot at the stretch's first
// pixel and comes back as the one at the next stretch's. False where a
// knot is not, and the stretch is left to the exact span. The diffuse
// colour only where the stage takes it.
template <Filter kFilter, bool kDiffuse>
[[gnu::always_inline]] inline bool Interpolate(const Pipeline& p, const Gradient& start, const Gradient& step,
                                               int first, int count, int length, Knot& from, Interpolated& out) {
  SetKnot<kDiffuse>(out.segment[0], from);
  out.last = kStretch;
  out.lastPixel.s = out.lastPixel.t = 0;  // read by the eight-pixel spans wherever the span ends
  for (int at = 0; at < count && first + at + 1 < length; at += kCorrectionStep) {
    const int end = std::min(at + kCorrectionStep, length - 1 - first);
    const Knot previous = from;
    if (!KnotAt<kFilter, kDiffuse>(p, Along(start, step, first + end), from)) return false;
    // Steps by multiplying: a division of integers per knot costs more
    // than the pixels between.
    const float perPixel = end - at == kCorrectionStep ? 1.0f / kCorrectionStep : 1.0f / static_cast<float>(end - at);
    Segment& segment = out.segment[at / kCorrectionStep];
    segment.sStep = Fixed((from.s - previous.s) * perPixel);
    segment.tStep = Fixed((from.t - previous.t) * perPixel);
    if (kDiffuse) segment.diffuseStep = _mm_cvtps_epi32((from.diffuse - previous.diffuse) * Splat(256.0f * perPixel));
    if (end == at + kCorrectionStep) {
      SetKnot<kDiffuse>(out.segment[at / kCorrectionStep + 1], from);
    } else {
      out.last = end;
      SetKnot<kDiffuse>(out.lastPixel, from);
    }
  }
  return true;
}

// Addressing where wrapped sides are powers of two, as for the integer
// spans.
[[gnu::always_inline]] inline int AddressMasked(int i, int size, bool wrap) {
  return wrap ? i & (size - 1) : std::clamp(i, 0, size - 1);
}

// The linear filter weighs in 1/256ths: each column's two rows by one
// multiply-add, halved to fit 16-bit lanes, then the two columns of two
// fragments by one multiply-add each. Neighbouring columns are read
// together, as they are but at a wrapped or clamped edge.
struct Columns {
  Lanes left;  // 32-bit lanes, halved
  Lanes right;
};

[[gnu::always_inline]] inline Columns WeighRows(const Pipeline& p, int32_t s, int32_t t) {
  const int w = p.width, x = s >> 16, y = t >> 16;
  const uint32_t* top = p.texels + AddressMasked(y, p.height, p.wrapV) * w;
  const uint32_t* bottom = p.texels + AddressMasked(y + 1, p.height, p.wrapV) * w;
  const int xa = AddressMasked(x, w, p.wrapU), xb = AddressMasked(x + 1, w, p.wrapU);
  const auto pair = [&](const uint32_t* row) {
    if (xb == xa + 1) return _mm_loadl_epi64(reinterpret_cast<const Lanes*>(row + xa));
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row[xa])),
                              _mm_cvtsi32_si128(static_cast<int>(row[xb])));
  };
  const Lanes rows = _mm_unpacklo_epi8(pair(top), pair(bottom));
  const int fy = t >> 8 & 0xFF;
  const Lanes weights = _mm_set1_epi32(fy << 16 | (256 - fy));
  const Lanes zero = _mm_setzero_si128();
  return {_mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(rows, zero), weights), 1),
          _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(rows, zero), weights), 1)};
}

// One fragment's columns, interleaved, weighed and rounded to 32-bit lanes.
[[gnu::always_inline]] inline Lanes WeighColumns(Lanes interleaved, int32_t s) {
  const int fx = s >> 8 & 0xFF;
  const Lanes sum = _mm_madd_epi16(interleaved, _mm_set1_epi32(fx << 16 | (256 - fx)));
  return _mm_srli_epi32(_mm_add_epi32(sum, _mm_set1_epi32(1 << 14)), 15);
}

// The texels of two fragments at fixed-point (s, t), the first in the low
// half.
template <Filter kFilter>
[[gnu::always_inline]] inline Channels SamplePair(const Pipeline& p, const int32_t (&s)[2], const int32_t (&t)[2]) {
  if constexpr (kFilter == Filter::kPoint) {
    const auto texel = [&](int n) {
      const int x = AddressMasked(s[n] >> 16, p.width, p.wrapU), y = AddressMasked(t[n] >> 16, p.height, p.wrapV);
      return _mm_cvtsi32_si128(static_cast<int>(p.texels[y * p.width + x]));
    };
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(texel(0), texel(1)), _mm_setzero_si128());
  } else {
    const Columns first = WeighRows(p, s[0], t[0]), second = WeighRows(p, s[1], t[1]);
    const Lanes lefts = _mm_packs_epi32(first.left, second.left);
    const Lanes rights = _mm_packs_epi32(first.right, second.right);
    return _mm_packs_epi32(WeighColumns(_mm_unpacklo_epi16(lefts, rights), s[0]),
                           WeighColumns(_mm_unpackhi_epi16(lefts, rights), s[1]));
  }
}

// Two colours in one register, the first in the low half. The stage and
// the blend below take two fragments at a time.
Channels Both(Channels first, Channels second) { return _mm_unpacklo_epi64(first, second); }

// The stage operation as the exact spans apply it, with the lanes an
// operation leaves out read as 255: the texels by the diffuse colours of
// two fragments, or by the constant lanes alone.
[[gnu::always_inline]] inline Channels CombineFixed(const Pipeline& p, Channels texels, Lanes first, Lanes second) {
  const Lanes whole = _mm_packs_epi32(_mm_srli_epi32(first, 8), _mm_srli_epi32(second, 8));
  const Channels other = _mm_or_si128(_mm_and_si128(whole, p.diffuseLanes), p.constant);
  return Divide255(_mm_mullo_epi16(_mm_or_si128(texels, p.texelUnused), other));
}

[[gnu::always_inline]] inline Channels CombineConstant(const Pipeline& p, Channels texels) {
  return Divide255(_mm_mullo_epi16(_mm_or_si128(texels, p.texelUnused), p.constant));
}

// The source over the destination by the rest of its alpha: the source by
// its alpha, or whole where it is premultiplied (saturating, as the exact
// blend clamps).
[[gnu::always_inline]] inline Channels Over(const Pipeline& p, Channels source, Channels destination) {
  const Channels alpha =
      _mm_shufflehi_epi16(_mm_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const Channels rest = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
  if (p.premultiplied) return _mm_adds_epu16(source, Divide255(_mm_mullo_epi16(destination, rest)));
  return Divide255(_mm_add_epi16(_mm_mullo_epi16(source, alpha), _mm_mullo_epi16(destination, rest)));
}

// What an integer span knows of the stretch it shades next: where its
// pixels sample and what colour they take (see Interpolate), their depths,
// and which of them are fragments (inside the depth range and passing the
// depth test) as all bits set or none, unless all of them are.
struct IntegerStretch {
  Interpolated along;
  float z[kStretch];
  int32_t kept[kStretch];
  bool allKept = false;
};

// Whether stepping the depth from `z` by `step` over `count` pixels stays
// inside 0..1 at every pixel, however the single-precision steps round:
// each step strays by at most half a unit in the last place of a value
// below 2, and the whole line is kept that far from both ends.
bool DepthStaysInRange(float z, float step, int count) {
  const double end = static_cast<double>(z) + static_cast<double>(step) * count;
  const double margin = (count + 1) * 2.5e-7;
  return std::min<double>(z, end) >= margin && std::max<double>(z, end) <= 1.0 - margin;
}

// The step the depth takes at every pixel of `count` stepped one at a time
// from `z`, where it is the same at each: while the depths stay strictly
// between two powers of two, one unit in the last place apart, a sum
// z + step rounds to z plus the step rounded to that unit, unless the step
// lies halfway between two units. The depth k pixels on is then z plus k
// such steps, exactly. False where that does not hold.
bool EvenDepthStep(float z, float step, int count, float& rounded) {
  // A level plane (a sprite, a quad facing the screen) keeps its depth, at
  // a power of two too; not a zero depth, whose sign adding a zero can flip.
  if (step == 0.0f) {
    rounded = step;
    return std::isfinite(z) && z != 0.0f;
  }
  if (!(z >= 0x1p-120f && z < 0x1p100f)) return false;
  // The power of two at or below z: its exponent bits alone.
  const double low = std::bit_cast<float>(std::bit_cast<uint32_t>(z) & 0x7F800000u), high = 2 * low;
  const float next = z + step;
  if (!(next > low && next < high)) return false;
  rounded = next - z;
  const double unit = low * 0x1p-23;
  if (std::abs(static_cast<double>(step) - rounded) == unit / 2) return false;
  const double end = static_cast<double>(z) + static_cast<double>(rounded) * count;
  return end > low && end < high;
}

// Whether an outcome of comparing depths passes, as all bits set or none.
int32_t OutcomeMask(const Pipeline& p, uint32_t outcome) { return p.zPasses & outcome ? -1 : 0; }

// The depths of the `count` pixels of a stretch from `z` by even steps, and
// which of them lie inside 0..1 and pass the depth test against `depths`,
// four lanes at a time; the last few one at a time, so that no depth past
// the span is read. Whether any of them is kept.
template <bool kZTest>
bool DepthsInFour(const Pipeline& p, float z, float rounded, int count, const float* depths, float* out,
                  int32_t* kept) {
  const __m128 unordered = _mm_castsi128_ps(_mm_set1_epi32(OutcomeMask(p, 1)));
  const __m128 less = _mm_castsi128_ps(_mm_set1_epi32(OutcomeMask(p, 2)));
  const __m128 equal = _mm_castsi128_ps(_mm_set1_epi32(OutcomeMask(p, 4)));
  const __m128 greater = _mm_castsi128_ps(_mm_set1_epi32(OutcomeMask(p, 16)));
  const __m128 start = _mm_set1_ps(z), step = _mm_set1_ps(rounded), ramp = _mm_setr_ps(0, 1, 2, 3);
  __m128 any = _mm_setzero_ps();
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m128 here = start + (_mm_set1_ps(static_cast<float>(i)) + ramp) * step;
    __m128 pass = _mm_and_ps(_mm_cmpge_ps(here, _mm_setzero_ps()), _mm_cmple_ps(here, _mm_set1_ps(1.0f)));
    if (kZTest) {
      const __m128 buffer = _mm_loadu_ps(depths + i);
      const __m128 test = _mm_or_ps(
          _mm_or_ps(_mm_and_ps(_mm_cmpunord_ps(here, buffer), unordered),
                    _mm_and_ps(_mm_cmplt_ps(here, buffer), less)),
          _mm_or_ps(_mm_and_ps(_mm_cmpeq_ps(here, buffer), equal),
                    _mm_and_ps(_mm_cmpgt_ps(here, buffer), greater)));
      pass = _mm_and_ps(pass, test);
    }
    _mm_storeu_ps(out + i, here);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(kept + i), _mm_castps_si128(pass));
    any = _mm_or_ps(any, pass);
  }
  int32_t anyLeft = 0;
  for (; i < count; ++i) {
    out[i] = z + static_cast<float>(i) * rounded;
    const bool inRange = out[i] >= 0.0f && out[i] <= 1.0f;
    kept[i] = inRange && (!kZTest || Passes(p.zPasses, out[i], depths[i])) ? -1 : 0;
    anyLeft |= kept[i];
  }
  return _mm_movemask_ps(any) != 0 || anyLeft != 0;
}

// DepthsInFour eight lanes at a time, the last few too: the depths past the
// span are not read, and their pixels are not kept.
template <bool kZTest>
[[gnu::target("avx2")]] bool DepthsInEight(const Pipeline& p, float z, float rounded, int count, const float* depths,
                                           float* out, int32_t* kept) {
  const __m256 unordered = _mm256_castsi256_ps(_mm256_set1_epi32(OutcomeMask(p, 1)));
  const __m256 less = _mm256_castsi256_ps(_mm256_set1_epi32(OutcomeMask(p, 2)));
  const __m256 equal = _mm256_castsi256_ps(_mm256_set1_epi32(OutcomeMask(p, 4)));
  const __m256 greater = _mm256_castsi256_ps(_mm256_set1_epi32(OutcomeMask(p, 16)));
  const __m256 start = _mm256_set1_ps(z), step = _mm256_set1_ps(rounded);
  const __m256 ramp = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256 any = _mm256_setzero_ps();
  for (int i = 0; i < count; i += 8) {
    const bool whole = i + 8 <= count;
    const __m256i inSpan = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lane);
    const __m256 here = _mm256_add_ps(start, _mm256_mul_ps(_mm256_add_ps(_mm256_set1_ps(static_cast<float>(i)), ramp), step));
    const __m256 inRange = _mm256_and_ps(_mm256_cmp_ps(here, _mm256_setzero_ps(), _CMP_GE_OQ),
                                         _mm256_cmp_ps(here, _mm256_set1_ps(1.0f), _CMP_LE_OQ));
    __m256 pass = _mm256_and_ps(_mm256_castsi256_ps(inSpan), inRange);
    if (kZTest) {
      const __m256 buffer = whole ? _mm256_loadu_ps(depths + i) : _mm256_maskload_ps(depths + i, inSpan);
      const __m256 test = _mm256_or_ps(
          _mm256_or_ps(_mm256_and_ps(_mm256_cmp_ps(here, buffer, _CMP_UNORD_Q), unordered),
                       _mm256_and_ps(_mm256_cmp_ps(here, buffer, _CMP_LT_OQ), less)),
          _mm256_or_ps(_mm256_and_ps(_mm256_cmp_ps(here, buffer, _CMP_EQ_OQ), equal),
                       _mm256_and_ps(_mm256_cmp_ps(here, buffer, _CMP_GT_OQ), greater)));
      pass = _mm256_and_ps(pass, test);
    }
    _mm256_storeu_ps(out + i, here);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(kept + i), _mm256_castps_si256(pass));
    any = _mm256_or_ps(any, pass);
  }
  return !_mm256_testz_ps(any, any);
}

// The stretches of one integer span in turn, shared by the spans of both
// widths. A stretch whose knots do not hold is drawn by the exact span
// instead. The depth is stepped one pixel at a time as in the exact spans,
// so that the depth decisions are theirs, except where no decision can
// fall otherwise: no depth test, and a depth that stays inside the range.
// Where the steps are even (see EvenDepthStep) the depths and their test
// are worked out in lanes, to the same values.
template <typename Layout, Filter kFilter, bool kBlend, bool kZTest, bool kDiffuse, bool kEight = false>
class IntegerStretches {
 public:
  IntegerStretches(const Span& span, const Gradient& at, const Gradient& step)
      : m_span(span),
        m_start(at),
        m_step(step),
        m_z(at.z),
        m_depthsInRange(!kZTest && DepthStaysInRange(at.z, step.z, span.count)) {}

  // Readies the `count` pixels at `first`, the stretch after the last one;
  // false where they were drawn exactly, or where none of them is kept. The
  // depths are decided first: under a depth test most stretches of a heap
  // of triangles are hidden, and a hidden one needs no knots.
  bool Ready(const Pipeline& p, int first, int count, IntegerStretch& stretch) {
    stretch.allKept = m_depthsInRange;
    float z = 0;
    if (!m_depthsInRange) {
      StepDepthTo(first);
      z = m_z;
      if (!KeepDepths(p, first, count, stretch)) {
        m_haveFrom = false;
        return false;
      }
    }
    m_haveFrom = m_haveFrom || KnotAt<kFilter, kDiffuse>(p, Along(m_start, m_step, first), m_from);
    if (!m_haveFrom ||
        !Interpolate<kFilter, kDiffuse>(p, m_start, m_step, first, count, m_span.count, m_from, stretch.along)) {
      if (m_depthsInRange) {
        StepDepthTo(first);
        z = m_z;
      }
      Gradient here = Along(m_start, m_step, first);
      here.z = z;
      ShadeSpan<Layout, kFilter, kBlend, kZTest>(p, Span{Pixels(first), m_span.depth + first, count}, here, m_step);
      StepDepthTo(first + count);
      m_haveFrom = false;
      return false;
    }
    return true;
  }

  typename Layout::Pixel* Pixels(int first) const {
    return static_cast<typename Layout::Pixel*>(m_span.pixels) + first;
  }

 private:
  void StepDepthTo(int pixel) {
    for (; m_zAt < pixel; ++m_zAt) m_z += m_step.z;
  }

  // The depths of the `count` pixels at `first`, from the depth stepped to
  // it, and which of them are kept; whether any is.
  bool KeepDepths(const Pipeline& p, int first, int count, IntegerStretch& stretch) {
    const float* depths = m_span.depth + first;
    m_zAt = first + count;
    float rounded = 0;
    if (EvenDepthStep(m_z, m_step.z, count, rounded)) {
      const float z = m_z;
      m_z += static_cast<float>(count) * rounded;
      if (kEight) return DepthsInEight<kZTest>(p, z, rounded, count, depths, stretch.z, stretch.kept);
      return DepthsInFour<kZTest>(p, z, rounded, count, depths, stretch.z, stretch.kept);
    }
    int32_t any = 0;
    for (int i = 0; i < count; ++i, m_z += m_step.z) {
      stretch.z[i] = m_z;
      const bool inRange = m_z >= 0.0f && m_z <= 1.0f;
      stretch.kept[i] = inRange && (!kZTest || Passes(p.zPasses, m_z, depths[i])) ? -1 : 0;
      any |= stretch.kept[i];
    }
    return any != 0;
  }

  const Span& m_span;
  const Gradient m_start;
  const Gradient& m_step;
  float m_z;
  int m_zAt = 0;  // the pixel m_z belongs to
  const bool m_depthsInRange;
  Knot m_from;
  bool m_haveFrom = false;
};

// The fragments of the `count` pixels of a stretch, two at a time. An odd
// last fragment is shaded twice, as the second of its pair too: it reads
// the same target both times.
template <typename Layout, Filter kFilter, bool kBlend, bool kZTest, bool kDiffuse>
[[gnu::always_inline]] inline void ShadePairs(const Pipeline& p, const IntegerStretch& stretch, int count,
                                              typename Layout::Pixel* pixels, float* depths) {
  int index[kStretch + 1];
  int fragments = 0;
  for (int i = 0; i < count; ++i) {
    if (stretch.allKept || stretch.kept[i] != 0) index[fragments++] = i;
  }
  if (fragments == 0) return;
  index[fragments] = index[fragments - 1];
  const Interpolated& along = stretch.along;
  for (int k = 0; k < fragments; k += 2) {
    const int i[2] = {index[k], index[k + 1]};
    Channels colour = SamplePair<kFilter>(p, {along.S(i[0]), along.S(i[1])}, {along.T(i[0]), along.T(i[1])});
    if (kDiffuse) {
      colour = CombineFixed(p, colour, along.Diffuse(i[0]), along.Diffuse(i[1]));
    } else if (p.factorUsed) {
      colour = CombineConstant(p, colour);
    }
    const int alpha[2] = {_mm_extract_epi16(colour, 3), _mm_extract_epi16(colour, 7)};
    if (kBlend && (alpha[0] < 255 || alpha[1] < 255)) {
      colour = Over(p, colour, Both(Widen(Layout::ReadPacked(pixels[i[0]])), Widen(Layout::ReadPacked(pixels[i[1]]))));
    }
    const Lanes packed = _mm_packus_epi16(colour, colour);
    const uint32_t stored[2] = {static_cast<uint32_t>(_mm_cvtsi128_si32(packed)),
                                static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(packed, 4)))};
    for (int n = 0; n < 2; ++n) {
      if (p.alphaTest && !Passes(p.alphaPasses, alpha[n], p.alphaRef)) continue;
      pixels[i[n]] = Layout::WritePacked(pixels[i[n]], stored[n]);
      if (kZTest && p.zWrite) depths[i[n]] = stretch.z[i[n]];
    }
  }
}

// A span of the states ChooseIntegerSpans picks, within a few levels of
// the exact span: the perspective corrected every few pixels, the filter,
// the stage and the blend in integers rounded at each step. Depth, its
// test and the pixels covered are the exact span's own. Without the
// diffuse colour the stage hands on the texel as it is; an opaque colour
// covers the target as it is.
template <typename Layout, Filter kFilter, bool kBlend, bool kZTest, bool kDiffuse>
void ShadeSpanInteger(const Pipeline& p, const Span& span, Gradient at, const Gradient& step) {
  IntegerStretches<Layout, kFilter, kBlend, kZTest, kDiffuse> stretches(span, at, step);
  IntegerStretch stretch;
  for (int first = 0; first < span.count; first += kStretch) {
    const int count = std::min(kStretch, span.count - first);
    if (!stretches.Ready(p, first, count, stretch)) continue;
    ShadePairs<Layout, kFilter, kBlend, kZTest, kDiffuse>(p, stretch, count, stretches.Pixels(first),
                                                          span.depth + first);
  }
}

// The integer spans eight fragments at a time in AVX2, each step the one
// the pairs take, in lanes twice as wide: the same bits. Colours are
// 16-bit channels as in the pairs, fragments 0, 1, 4 and 5 of eight in one
// register and 2, 3, 6 and 7 in the other, as the 128-bit halves of the
// instructions keep them; packed, they come out in order.
using Wide = __m256i;

struct EightColours {
  Wide low;   // fragments 0, 1 | 4, 5
  Wide high;  // fragments 2, 3 | 6, 7
};

#define AVX2_INLINE gnu::target("avx2"), gnu::always_inline

[[AVX2_INLINE]] inline Wide AddressEight(Wide i, int size, bool wrap) {
  const Wide last = _mm256_set1_epi32(size - 1);
  if (wrap) return _mm256_and_si256(i, last);
  return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), last);
}

[[AVX2_INLINE]] inline Wide GatherEight(const Pipeline& p, Wide rowStarts, Wide x) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(p.texels), _mm256_add_epi32(rowStarts, x), 4);
}

// Filter weights of each fragment, 256 less the fraction and the fraction
// in the two 16-bit halves of its lane, as WeighRows and WeighColumns take.
[[AVX2_INLINE]] inline Wide WeightsEight(Wide fixed) {
  const Wide fraction = _mm256_and_si256(_mm256_srli_epi32(fixed, 8), _mm256_set1_epi32(0xFF));
  return _mm256_or_si256(_mm256_slli_epi32(fraction, 16), _mm256_sub_epi32(_mm256_set1_epi32(256), fraction));
}

// Fragment k's weights over its 128-bit half, for fragment k + 4 too.
template <int k>
[[AVX2_INLINE]] inline Wide WeightsOf(Wide weights) {
  return _mm256_shuffle_epi32(weights, k * 0x55);
}

[[AVX2_INLINE]] inline Wide WeighRowPair(Wide rows, Wide weights) {
  return _mm256_srli_epi32(_mm256_madd_epi16(rows, weights), 1);
}

// Each fragment's two rows of one column weighed and halved, as WeighRows
// does: fragments k and k + 4 in out[k].
[[AVX2_INLINE]] inline void WeighRowsEight(Wide top, Wide bottom, Wide weights, Wide (&out)[4]) {
  const Wide zero = _mm256_setzero_si256();
  const Wide low = _mm256_unpacklo_epi8(top, bottom), high = _mm256_unpackhi_epi8(top, bottom);
  out[0] = WeighRowPair(_mm256_unpacklo_epi8(low, zero), WeightsOf<0>(weights));
  out[1] = WeighRowPair(_mm256_unpackhi_epi8(low, zero), WeightsOf<1>(weights));
  out[2] = WeighRowPair(_mm256_unpacklo_epi8(high, zero), WeightsOf<2>(weights));
  out[3] = WeighRowPair(_mm256_unpackhi_epi8(high, zero), WeightsOf<3>(weights));
}

// Where every fragment's two columns lie side by side: each row's pair of
// texels read as one 64-bit lane, fragments 0, 1, 4 and 5 by one gather and
// 2, 3, 6 and 7 by the other, so that a fragment's top and bottom pairs,
// interleaved, are weighed as WeighRowsEight weighs them, to the same
// lanes.
[[AVX2_INLINE]] inline Lanes PairAt(const uint32_t* texels, int32_t at) {
  return _mm_loadl_epi64(reinterpret_cast<const Lanes*>(texels + at));
}

// The texel pairs at fragments k, k + 1, k + 4 and k + 5 of `at`.
[[AVX2_INLINE]] inline Wide PairsOfFour(const uint32_t* texels, const int32_t* at, int k) {
  return _mm256_set_m128i(_mm_unpacklo_epi64(PairAt(texels, at[k + 4]), PairAt(texels, at[k + 5])),
                          _mm_unpacklo_epi64(PairAt(texels, at[k]), PairAt(texels, at[k + 1])));
}

template <int k>
[[AVX2_INLINE]] inline void WeighRowsOfPair(Wide rows, Wide weights, Wide (&lefts)[4], Wide (&rights)[4]) {
  const Wide zero = _mm256_setzero_si256();
  lefts[k] = WeighRowPair(_mm256_unpacklo_epi8(rows, zero), WeightsOf<k>(weights));
  rights[k] = WeighRowPair(_mm256_unpackhi_epi8(rows, zero), WeightsOf<k>(weights));
}

[[AVX2_INLINE]] inline void WeighRowsOfPairsEight(const Pipeline& p, Wide topAt, Wide bottomAt, Wide weights,
                                                  Wide (&lefts)[4], Wide (&rights)[4]) {
  alignas(32) int32_t topIndex[8], bottomIndex[8];
  _mm256_store_si256(reinterpret_cast<Wide*>(topIndex), topAt);
  _mm256_store_si256(reinterpret_cast<Wide*>(bottomIndex), bottomAt);
  const uint32_t* texels = p.texels;
  const Wide top0145 = PairsOfFour(texels, topIndex, 0), bottom0145 = PairsOfFour(texels, bottomIndex, 0);
  const Wide top2367 = PairsOfFour(texels, topIndex, 2), bottom2367 = PairsOfFour(texels, bottomIndex, 2);
  WeighRowsOfPair<0>(_mm256_unpacklo_epi8(top0145, bottom0145), weights, lefts, rights);
  WeighRowsOfPair<1>(_mm256_unpackhi_epi8(top0145, bottom0145), weights, lefts, rights);
  WeighRowsOfPair<2>(_mm256_unpacklo_epi8(top2367, bottom2367), weights, lefts, rights);
  WeighRowsOfPair<3>(_mm256_unpackhi_epi8(top2367, bottom2367), weights, lefts, rights);
}

[[AVX2_INLINE]] inline Wide WeighColumnPair(Wide interleaved, Wide weights) {
  return _mm256_srli_epi32(_mm256_add_epi32(_mm256_madd_epi16(interleaved, weights), _mm256_set1_epi32(1 << 14)), 15);
}

// The two columns of fragments k, k + 1, k + 4 and k + 5 weighed and
// rounded, as WeighColumns does, in 16-bit channels.
template <int k>
[[AVX2_INLINE]] inline Wide WeighColumnsEight(const Wide (&left)[4], const Wide (&right)[4], Wide weights) {
  const Wide lefts = _mm256_packs_epi32(left[k], left[k + 1]), rights = _mm256_packs_epi32(right[k], right[k + 1]);
  return _mm256_packs_epi32(WeighColumnPair(_mm256_unpacklo_epi16(lefts, rights), WeightsOf<k>(weights)),
                            WeighColumnPair(_mm256_unpackhi_epi16(lefts, rights), WeightsOf<k + 1>(weights)));
}

// The texels of eight fragments at fixed-point (s, t), as SamplePair
// gives them.
template <Filter kFilter>
[[AVX2_INLINE]] inline EightColours SampleEight(const Pipeline& p, Wide s, Wide t) {
  const Wide x = _mm256_srai_epi32(s, 16), y = _mm256_srai_epi32(t, 16);
  const Wide width = _mm256_set1_epi32(p.width);
  const Wide top = _mm256_mullo_epi32(AddressEight(y, p.height, p.wrapV), width);
  const Wide left = AddressEight(x, p.width, p.wrapU);
  if constexpr (kFilter == Filter::kPoint) {
    const Wide texels = GatherEight(p, top, left);
    const Wide zero = _mm256_setzero_si256();
    return {_mm256_unpacklo_epi8(texels, zero), _mm256_unpackhi_epi8(texels, zero)};
  } else {
    const Wide one = _mm256_set1_epi32(1);
    const Wide bottom = _mm256_mullo_epi32(AddressEight(_mm256_add_epi32(y, one), p.height, p.wrapV), width);
    const Wide right = AddressEight(_mm256_add_epi32(x, one), p.width, p.wrapU);
    const Wide rowWeights = WeightsEight(t), columnWeights = WeightsEight(s);
    Wide lefts[4], rights[4];
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(right, _mm256_add_epi32(left, one))) == -1) {
      WeighRowsOfPairsEight(p, _mm256_add_epi32(top, left), _mm256_add_epi32(bottom, left), rowWeights, lefts, rights);
    } else {
      WeighRowsEight(GatherEight(p, top, left), GatherEight(p, bottom, left), rowWeights, lefts);
      WeighRowsEight(GatherEight(p, top, right), GatherEight(p, bottom, right), rowWeights, rights);
    }
    return {WeighColumnsEight<0>(lefts, rights, columnWeights), WeighColumnsEight<2>(lefts, rights, columnWeights)};
  }
}

[[AVX2_INLINE]] inline Wide Divide255Eight(Wide x) {
  const Wide biased = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(biased, _mm256_srli_epi16(biased, 8)), 8);
}

// The diffuse colours of fragments k, k + 1, k + 4 and k + 5 whole, as
// CombineFixed takes them.
[[AVX2_INLINE]] inline Wide DiffuseEight(const Wide (&diffuse)[4], int k) {
  return _mm256_packs_epi32(_mm256_srli_epi32(diffuse[k], 8), _mm256_srli_epi32(diffuse[k + 1], 8));
}

// The eight pixels of a segment: lanes of the value plus 0 to 7 steps, as
// Interpolated gives them, and the span's last pixel where it is among
// them (`last` from the first of the eight).
[[AVX2_INLINE]] inline Wide SteppedEight(int32_t value, int32_t step, int last, int32_t lastValue) {
  const Wide ramp = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const Wide stepped = _mm256_add_epi32(_mm256_set1_epi32(value), _mm256_mullo_epi32(ramp, _mm256_set1_epi32(step)));
  return _mm256_blendv_epi8(stepped, _mm256_set1_epi32(lastValue), _mm256_cmpeq_epi32(ramp, _mm256_set1_epi32(last)));
}

// The diffuse colours of the eight pixels, pixels k and k + 4 in out[k]
// (`last` as for SteppedEight).
[[AVX2_INLINE]] inline void DiffuseOfEight(const Segment& segment, int last, Lanes lastDiffuse, Wide (&out)[4]) {
  const Lanes halfway = _mm_add_epi32(segment.diffuse, _mm_slli_epi32(segment.diffuseStep, 2));
  const Wide step = _mm256_broadcastsi128_si256(segment.diffuseStep);
  out[0] = _mm256_set_m128i(halfway, segment.diffuse);
  for (int k = 1; k < 4; ++k) out[k] = _mm256_add_epi32(out[k - 1], step);
  // Indexed by constants alone, the colours stay in registers.
  for (int k = 0; k < 4; ++k) {
    if (last == k) out[k] = _mm256_inserti128_si256(out[k], lastDiffuse, 0);
    if (last == k + 4) out[k] = _mm256_inserti128_si256(out[k], lastDiffuse, 1);
  }
}

// The stage as CombineFixed and CombineConstant apply it; `whole` is read
// only where the stage takes the diffuse colour.
template <bool kDiffuse>
[[AVX2_INLINE]] inline Wide CombineEight(const Pipeline& p, Wide texels, Wide whole) {
  const Wide texelUnused = _mm256_broadcastsi128_si256(p.texelUnused);
  Wide other = _mm256_broadcastsi128_si256(p.constant);
  if (kDiffuse) other = _mm256_or_si256(_mm256_and_si256(whole, _mm256_broadcastsi128_si256(p.diffuseLanes)), other);
  return Divide255Eight(_mm256_mullo_epi16(_mm256_or_si256(texels, texelUnused), other));
}

[[AVX2_INLINE]] inline Wide OverEight(const Pipeline& p, Wide source, Wide destination) {
  const Wide alpha =
      _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(source, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  const Wide rest = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
  if (p.premultiplied) return _mm256_adds_epu16(source, Divide255Eight(_mm256_mullo_epi16(destination, rest)));
  return Divide255Eight(_mm256_add_epi16(_mm256_mullo_epi16(source, alpha), _mm256_mullo_epi16(destination, rest)));
}

// Eight pixels of a target read as 0xAARRGGBB, and written back where
// `mask` is set, each as its layout's WritePacked writes one.
[[AVX2_INLINE]] inline Wide LoadEight(const uint32_t* pixels) {
  return _mm256_loadu_si256(reinterpret_cast<const Wide*>(pixels));
}

[[AVX2_INLINE]] inline Wide ReadEight(Wide pixels, uint32_t) {
  return _mm256_or_si256(pixels, _mm256_set1_epi32(0xFF000000));
}

[[AVX2_INLINE]] inline void WriteEight(uint32_t* pixels, Wide old, Wide packed, Wide mask) {
  const Wide kept = _mm256_set1_epi32(0xFF000000);
  const Wide written = _mm256_or_si256(_mm256_and_si256(old, kept), _mm256_andnot_si256(kept, packed));
  _mm256_storeu_si256(reinterpret_cast<Wide*>(pixels), _mm256_blendv_epi8(old, written, mask));
}

[[AVX2_INLINE]] inline Wide LoadEight(const uint16_t* pixels) {
  return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)));
}

// The `bits` bits at `shift` of each lane, moved to `to`.
[[AVX2_INLINE]] inline Wide FieldEight(Wide lanes, int shift, int bits, int to) {
  return _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(lanes, shift), _mm256_set1_epi32((1 << bits) - 1)), to);
}

// A 5- or 6-bit field widened to eight bits, its top bits repeated below.
[[AVX2_INLINE]] inline Wide WidenedFieldEight(Wide pixels, int shift, int bits, int to) {
  return _mm256_or_si256(FieldEight(pixels, shift, bits, to + 8 - bits),
                         FieldEight(pixels, shift + 2 * bits - 8, 8 - bits, to));
}

[[AVX2_INLINE]] inline Wide ReadEight(Wide pixels, uint16_t) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_set1_epi32(0xFF000000), WidenedFieldEight(pixels, 11, 5, 16)),
                         _mm256_or_si256(WidenedFieldEight(pixels, 5, 6, 8), WidenedFieldEight(pixels, 0, 5, 0)));
}

[[AVX2_INLINE]] inline void WriteEight(uint16_t* pixels, Wide old, Wide packed, Wide mask) {
  const Wide written = _mm256_or_si256(_mm256_or_si256(FieldEight(packed, 19, 5, 11), FieldEight(packed, 10, 6, 5)),
                                       FieldEight(packed, 3, 5, 0));
  const Wide words = _mm256_packus_epi32(_mm256_blendv_epi8(old, written, mask), _mm256_setzero_si256());
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels),
                   _mm256_castsi256_si128(_mm256_permute4x64_epi64(words, _MM_SHUFFLE(3, 1, 2, 0))));
}

// The lanes whose alpha passes the alpha test, as Passes decides.
[[AVX2_INLINE]] inline Wide AlphaPassesEight(const Pipeline& p, Wide alpha) {
  const Wide reference = _mm256_set1_epi32(p.alphaRef);
  const Wide less =
      _mm256_and_si256(_mm256_cmpgt_epi32(reference, alpha), _mm256_set1_epi32(p.alphaPasses & 2 ? -1 : 0));
  const Wide equal =
      _mm256_and_si256(_mm256_cmpeq_epi32(alpha, reference), _mm256_set1_epi32(p.alphaPasses & 4 ? -1 : 0));
  const Wide greater =
      _mm256_and_si256(_mm256_cmpgt_epi32(alpha, reference), _mm256_set1_epi32(p.alphaPasses & 16 ? -1 : 0));
  return _mm256_or_si256(_mm256_or_si256(less, equal), greater);
}

// Eight pixels of a stretch from `first` on, as ShadePairs shades them,
// those of `lanes` alone (all bits set or none, all of them where the eight
// are `kWhole`); `pixels` and `depths` are theirs.
template <typename Layout, Filter kFilter, bool kBlend, bool kZTest, bool kDiffuse, bool kWhole>
[[AVX2_INLINE]] inline void ShadeEight(const Pipeline& p, const IntegerStretch& stretch, int first, Wide lanes,
                                       typename Layout::Pixel* pixels, float* depths) {
  Wide mask = lanes;
  if (!stretch.allKept) {
    const int32_t* kept = stretch.kept + first;
    mask = kWhole ? _mm256_loadu_si256(reinterpret_cast<const Wide*>(kept)) : _mm256_maskload_epi32(kept, lanes);
    if (_mm256_testz_si256(mask, mask)) return;
  }
  const Interpolated& along = stretch.along;
  const Segment& segment = along.Of(first);
  const int last = along.last - first;
  EightColours colour = SampleEight<kFilter>(p, SteppedEight(segment.s, segment.sStep, last, along.lastPixel.s),
                                             SteppedEight(segment.t, segment.tStep, last, along.lastPixel.t));
  if (kDiffuse) {
    Wide diffuse[4];
    DiffuseOfEight(segment, last, along.lastPixel.diffuse, diffuse);
    colour.low = CombineEight<true>(p, colour.low, DiffuseEight(diffuse, 0));
    colour.high = CombineEight<true>(p, colour.high, DiffuseEight(diffuse, 2));
  } else if (p.factorUsed) {
    colour.low = CombineEight<false>(p, colour.low, colour.low);
    colour.high = CombineEight<false>(p, colour.high, colour.high);
  }
  const Wide alpha = _mm256_srli_epi32(_mm256_packus_epi16(colour.low, colour.high), 24);
  const Wide old = LoadEight(pixels);
  if (kBlend && _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255))) != -1) {
    const Wide destination = ReadEight(old, typename Layout::Pixel{});
    const Wide zero = _mm256_setzero_si256();
    colour.low = OverEight(p, colour.low, _mm256_unpacklo_epi8(destination, zero));
    colour.high = OverEight(p, colour.high, _mm256_unpackhi_epi8(destination, zero));
  }
  if (p.alphaTest) mask = _mm256_and_si256(mask, AlphaPassesEight(p, alpha));
  WriteEight(pixels, old, _mm256_packus_epi16(colour.low, colour.high), mask);
  if (kZTest && p.zWrite) {
    const float* z = stretch.z + first;
    _mm256_maskstore_ps(depths, mask, kWhole ? _mm256_loadu_ps(z) : _mm256_maskload_ps(z, lanes));
  }
}

// How many pixels ahead of the stretch it shades an eight-pixel span asks
// for the texels and the target: a face's texture is read a row or two at
// a time across a texture too large for the nearer caches, and the loads
// would otherwise wait on memory.
constexpr int kPrefetchDistance = 48;

// The texels of both filter rows and the target `kPrefetchDistance` pixels
// past the start of `segment`, the straight line of its steps followed on.
template <typename Pixel>
[[AVX2_INLINE]] inline void PrefetchAhead(const Pipeline& p, const Segment& segment, const Pixel* target) {
  const auto ahead = [](int32_t value, int32_t step) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(kPrefetchDistance) *
                                                                   static_cast<uint32_t>(step)) >> 16;
  };
  const int x = AddressMasked(ahead(segment.s, segment.sStep), p.width, p.wrapU);
  const int y = ahead(segment.t, segment.tStep);
  _mm_prefetch(reinterpret_cast<const char*>(p.texels + AddressMasked(y, p.height, p.wrapV) * p.width + x), _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(p.texels + AddressMasked(y + 1, p.height, p.wrapV) * p.width + x),
               _MM_HINT_T0);
  _mm_prefetch(reinterpret_cast<const char*>(target), _MM_HINT_T0);
}

// The last pixels of a stretch, fewer than eight, shaded as eight over a
// copy of them, so that no pixel past the span is read or written.
template <typename Layout, Filter kFilter, bool kBlend, bool kZTest, bool kDiffuse>
[[AVX2_INLINE]] inline void ShadeFewerThanEight(const Pipeline& p, const IntegerStretch& stretch, int first, int count,
                                                typename Layout::Pixel* pixels, float* depths) {
  const Wide lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  typename Layout::Pixel copy[8] = {};
  std::copy_n(pixels, count, copy);
  ShadeEight<Layout, kFilter, kBlend, kZTest, kDiffuse, false>(p, stretch, first, lanes, copy, depths);
  std::copy_n(copy, count, pixels);
}

// ShadeSpanInteger with eight pixels at a time, a stretch's last few too.
template <typename Layout, Filter kFilter, bool kBlend, bool kZTest, bool kDiffuse>
[[gnu::target("avx2")]] void ShadeSpanIntegerEight(const Pipeline& p, const Span& span, Gradient at,
                                                   const Gradient& step) {
  IntegerStretches<Layout, kFilter, kBlend, kZTest, kDiffuse, true> stretches(span, at, step);
  IntegerStretch stretch;
  for (int first = 0; first < span.count; first += kStretch) {
    const int count = std::min(kStretch, span.count - first);
    if (!stretches.Ready(p, first, count, stretch)) continue;
    auto* pixels = stretches.Pixels(first);
    float* depths = span.depth + first;
    if (count == kStretch) PrefetchAhead(p, stretch.along.segment[1], pixels + kPrefetchDistance);
    int done = 0;
    for (; done + 8 <= count; done += 8) {
      ShadeEight<Layout, kFilter, kBlend, kZTest, kDiffuse, true>(p, stretch, done, _mm256_set1_epi32(-1),
                                                                  pixels + done, depths + done);
    }
    if (done == count) continue;
    ShadeFewerThanEight<Layout, kFilter, kBlend, kZTest, kDiffuse>(p, stretch, done, count - done, pixels + done,
                                                                   depths + done);
  }
}

#undef AVX2_INLINE

template <typename Layout, Filter kFilter, bool kBlend, bool kZTest, bool kDiffuse>
SpanRoutine ChooseIntegerSpan(const Pipeline& p) {
  return p.eight ? ShadeSpanIntegerEight<Layout, kFilter, kBlend, kZTest, kDiffuse>
                 : ShadeSpanInteger<Layout, kFilter, kBlend, kZTest, kDiffuse>;
}

template <typename Layout, Filter kFilter, bool kBlend, bool kZTest>
SpanRoutine ChooseIntegerSpan(const Pipeline& p) {
  return p.diffuseUsed ? ChooseIntegerSpan<Layout, kFilter, kBlend, kZTest, true>(p)
                       : ChooseIntegerSpan<Layout, kFilter, kBlend, kZTest, false>(p);
}

template <typename Layout, Filter kFilter, bool kBlend>
SpanRoutine ChooseSpan(const Pipeline& p) {
  if constexpr (kFilter != Filter::kNone) {
    if (p.integer) {
      return p.zTest ? ChooseIntegerSpan<Layout, kFilter, kBlend, true>(p)
                     : ChooseIntegerSpan<Layout, kFilter, kBlend, false>(p);
    }
  }
  return p.zTest ? ShadeSpan<Layout, kFilter, kBlend, true> : ShadeSpan<Layout, kFilter, kBlend, false>;
}

template <typename Layout, Filter kFilter>
SpanRoutine ChooseSpan(const Pipeline& p) {
  return p.blend ? ChooseSpan<Layout, kFilter, true>(p) : ChooseSpan<Layout, kFilter, false>(p);
}

template <typename Layout>
SpanRoutine ChooseSpan(const Pipeline& p) {
  if (p.texels == nullptr) return ChooseSpan<Layout, Filter::kNone>(p);
  return p.linear ? ChooseSpan<Layout, Filter::kLinear>(p) : ChooseSpan<Layout, Filter::kPoint>(p);
}

SpanRoutine ChooseSpan(const Pipeline& p, TargetLayout layout) {
  return layout == TargetLayout::Xrgb8888 ? ChooseSpan<Xrgb8888>(p) : ChooseSpan<Rgb565>(p);
}

// Attributes set up over a triangle, one plane each.
enum Attribute { kZ, kQ, kU, kV, kR, kG, kB, kA, kAttributes };

void VertexAttributes(const TLVertex& v, float (&out)[kAttributes]) {
  const uint32_t c = v.diffuse;
  out[kZ] = v.z;
  out[kQ] = v.rhw;
  out[kU] = v.u0 * v.rhw;
  out[kV] = v.v0 * v.rhw;
  out[kR] = static_cast<float>(c >> 16 & 0xFF) * v.rhw;
  out[kG] = static_cast<float>(c >> 8 & 0xFF) * v.rhw;
  out[kB] = static_cast<float>(c & 0xFF) * v.rhw;
  out[kA] = static_cast<float>(c >> 24) * v.rhw;
}

Gradient GradientOf(const float (&value)[kAttributes]) {
  return {value[kZ], value[kQ], value[kU], value[kV], _mm_setr_ps(value[kB], value[kG], value[kR], value[kA])};
}

struct Edge {
  double a = 0;  // change per pixel to the right
  double b = 0;  // change per row down
  double c = 0;
  double perA = 0;  // 1 / a, for the estimates of the crossings
  bool topLeft = false;

  Edge(const TLVertex& from, const TLVertex& to) {
    a = -(static_cast<double>(to.y) - from.y);
    b = static_cast<double>(to.x) - from.x;
    c = -(a * from.x + b * from.y);
    perA = a != 0 ? 1.0 / a : 0.0;
    // A shared edge is walked in opposite directions by its two triangles,
    // so exactly one of them owns the pixels on it.
    topLeft = a > 0 || (a == 0 && b > 0);
  }
  double At(double x, double y) const { return a * x + b * y + c; }
  bool Inside(int x, int y) const {
    const double w = At(x, y);
    return w > 0 || (w == 0 && topLeft);
  }

  // Where the edge crosses row y, and how far that moves a row down: the
  // estimates Narrow starts from.
  double CrossingAt(int y) const { return -(b * y + c) * perA; }
  double CrossingStep() const { return -b * perA; }

  // Narrows [first, last] of row y to the pixels inside this edge, from
  // `crossing`, an estimate of where the edge crosses the row. The edge
  // function is monotonic along a row even as rounded, so the inside is one
  // run, and the test itself settles its end from any estimate: the
  // estimate only decides how many tests that takes, two for an estimate
  // off by less than a pixel.
  void Narrow(int y, double crossing, int& first, int& last) const {
    if (a == 0) {
      if (!Inside(first, y)) last = first - 1;
      return;
    }
    const int bound = static_cast<int>(std::clamp(crossing, first - 1.0, last + 1.0));
    if (a > 0) {
      int x = bound + 1;
      while (x > first && Inside(x - 1, y)) --x;
      while (x <= last && !Inside(x, y)) ++x;
      first = std::max(first, x);
    } else {
      int x = bound;
      while (x < last && Inside(x + 1, y)) ++x;
      while (x >= first && !Inside(x, y)) --x;
      last = std::min(last, x);
    }
  }
};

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
      : m_target(target), m_depth(depth), m_clip(clip), m_p(p), m_span(ChooseSpan(p, target.layout)),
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
    const Edge edges[3] = {Edge(*v1, *v2), Edge(*v2, v0), Edge(v0, *v1)};
    float a0[kAttributes], a1[kAttributes], a2[kAttributes];
    VertexAttributes(v0, a0);
    VertexAttributes(*v1, a1);
    VertexAttributes(*v2, a2);
    // Each attribute is a plane over the screen: its value at the first
    // vertex and its steps along x and y.
    const double dx1 = static_cast<double>(v1->x) - v0.x, dy1 = static_cast<double>(v1->y) - v0.y;
    const double dx2 = static_cast<double>(v2->x) - v0.x, dy2 = static_cast<double>(v2->y) - v0.y;
    double stepX[kAttributes], stepY[kAttributes];
    float step[kAttributes];
    for (int i = 0; i < kAttributes; ++i) {
      const double d1 = static_cast<double>(a1[i]) - a0[i], d2 = static_cast<double>(a2[i]) - a0[i];
      stepX[i] = (d1 * dy2 - d2 * dy1) / area;
      stepY[i] = (d2 * dx1 - d1 * dx2) / area;
      step[i] = static_cast<float>(stepX[i]);
    }
    const Gradient perPixel = GradientOf(step);
    const int left = std::max(m_clip.left, static_cast<int>(std::ceil(std::min({v0.x, v1->x, v2->x}))));
    const int right = std::min(m_clip.right - 1, static_cast<int>(std::floor(std::max({v0.x, v1->x, v2->x}))));
    const int top = std::max(m_clip.top, static_cast<int>(std::ceil(std::min({v0.y, v1->y, v2->y}))));
    const int bottom = std::min(m_clip.bottom - 1, static_cast<int>(std::floor(std::max({v0.y, v1->y, v2->y}))));
    double crossing[3], crossingStep[3];
    for (int e = 0; e < 3; ++e) {
      crossing[e] = edges[e].CrossingAt(top);
      crossingStep[e] = edges[e].CrossingStep();
    }
    for (int y = top; y <= bottom; ++y) {
      // Each edge narrows the whole row on its own, so that the three
      // run side by side; the inside is where all three hold.
      int first = left, last = right;
      for (int e = 0; e < 3; ++e) {
        int from = left, to = right;
        edges[e].Narrow(y, crossing[e], from, to);
        first = std::max(first, from);
        last = std::min(last, to);
        crossing[e] += crossingStep[e];
      }
      if (first > last) continue;
      // Each span starts from the plane itself, so stepping errors never
      // carry from one row to the next.
      float value[kAttributes];
      for (int i = 0; i < kAttributes; ++i) {
        value[i] = static_cast<float>(a0[i] + stepX[i] * (first - v0.x) + stepY[i] * (y - v0.y));
      }
      uint8_t* row = static_cast<uint8_t*>(m_target.pixels) + y * m_target.pitchBytes;
      float* depthRow = m_depth.data() + static_cast<size_t>(y) * m_target.width;
      m_span(m_p, Span{row + first * m_bytes, depthRow + first, last - first + 1}, GradientOf(value), perPixel);
    }
  }

 private:
  const RenderTarget& m_target;
  std::vector<float>& m_depth;
  Clip m_clip;
  const Pipeline& m_p;
  SpanRoutine m_span;
  int m_bytes;
};

// A row of 32-bit pixels given `fill` below their top byte, which stays.
void FillKeepingTopByte(uint32_t* row, int count, uint32_t fill) {
  for (int x = 0; x < count; ++x) row[x] = (row[x] & Xrgb8888::kKept) | fill;
}

// The same eight pixels at a time, two registers a step: a clear is as
// fast as the memory, and the top bytes are read along.
[[gnu::target("avx2")]] void FillKeepingTopByteEight(uint32_t* row, int count, uint32_t fill) {
  const __m256i kept = _mm256_set1_epi32(static_cast<int>(Xrgb8888::kKept));
  const __m256i colour = _mm256_set1_epi32(static_cast<int>(fill));
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x + 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x), _mm256_or_si256(_mm256_and_si256(first, kept), colour));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x + 8), _mm256_or_si256(_mm256_and_si256(second, kept), colour));
  }
  FillKeepingTopByte(row + x, count - x, fill);
}

// A row of depths set to `z`, sixteen a step.
[[gnu::target("avx2")]] void FillDepthsEight(float* row, int count, float z) {
  const __m256 value = _mm256_set1_ps(z);
  int x = 0;
  for (; x + 16 <= count; x += 16) {
    _mm256_storeu_ps(row + x, value);
    _mm256_storeu_ps(row + x + 8, value);
  }
  std::fill(row + x, row + count, z);
}

void FillDepths(float* row, int count, float z) { std::fill(row, row + count, z); }

// A colour packed once in the target's layout and repeated over the rows;
// what the layout keeps of a pixel it writes stays.
void FillRows(const RenderTarget& target, const Clip& clip, uint32_t argb) {
  const auto rowAt = [&](int y) { return static_cast<uint8_t*>(target.pixels) + y * target.pitchBytes; };
  const int count = clip.right - clip.left;
  if (target.layout == TargetLayout::Rgb565) {
    const uint16_t fill = Rgb565::Write(0, Unpack(argb));
    for (int y = clip.top; y < clip.bottom; ++y) std::fill_n(reinterpret_cast<uint16_t*>(rowAt(y)) + clip.left, count, fill);
    return;
  }
  const uint32_t fill = Xrgb8888::Write(0, Unpack(argb));
  const auto fillRow = HasAvx2() ? FillKeepingTopByteEight : FillKeepingTopByte;
  for (int y = clip.top; y < clip.bottom; ++y) fillRow(reinterpret_cast<uint32_t*>(rowAt(y)) + clip.left, count, fill);
}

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
  const Pipeline pipeline = ReadState(m_state, m_exactSpans, m_eightPixelSpans);
  TriangleRasterizer rasterizer(m_target, m_depth, ClipOf(m_target, m_state.viewport), pipeline);
  for (uint32_t i = 0; i + 2 < count; i += 3) rasterizer.Draw(vertices[i], vertices[i + 1], vertices[i + 2]);
}

void SoftwareDevice::Clear(uint32_t flags, uint32_t argb, float z) {
  if (!m_inScene) AcquireTarget();
  const Clip clip = ClipOf(m_target, m_state.viewport);
  if (flags & D3DCLEAR_ZBUFFER) {
    const auto fillRow = HasAvx2() ? FillDepthsEight : FillDepths;
    for (int y = clip.top; y < clip.bottom; ++y) {
      fillRow(m_depth.data() + static_cast<size_t>(y) * m_target.width + clip.left, clip.right - clip.left, z);
    }
  }
  if (!(flags & D3DCLEAR_TARGET)) return;
  FillRows(m_target, clip, argb);
}

}  // namespace plat
