#include <array>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "math3d/Estimates3DNow.h"
#include "panorama/WarpState.h"
#include "panorama/WarpVariants.h"
#include "platform/system/CpuFeatures.h"

namespace {

int32_t Trunc(double value) { return RasterTruncInt(value); }
int32_t Trunc(float value) { return RasterTruncInt(value); }
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

// 1/n for end segments of n pixels, in single precision; 1/0 is 0.
const std::array<float, 64> kInverse = [] {
  std::array<float, 64> table{};
  for (size_t n = 1; n < table.size(); ++n) table[n] = 1.0f / float(n);
  return table;
}();

// Exact texture coordinates (and depth factor) at one column of the span.
struct Point {
  double u, v;
  int32_t d;
};

struct DepthPlane {
  float a = 0, b = 0, c = 0;
  int32_t At(double u, double v) const { return Trunc(1.0 / (a * u + b * v + c)); }
};

// How a family cuts a span into perspective segments and takes block ends.
struct Segmentation {
  bool endsUpTo32;  // the last full block is done as an end segment
  bool approximate;  // block ends from the 14-bit reciprocal
};
constexpr Segmentation kExact{true, false};
constexpr Segmentation kApproximate{false, true};

// Calls segment(start, end, length, isBlock) for each 32-pixel block and the
// end segment of a span of n pixels. Start and the blocks follow the
// reference exactly; the end segment's length decides its own division.
template <bool kDepth, class Segment>
void ForEachSegment(Segmentation cut, const RasterEdge& edge, int32_t x0, int32_t n, DepthPlane plane,
                    Segment segment) {
  const RasterStateRecord& s = RasterState;
  const float p = static_cast<float>(x0 + 1) - edge.x;
  double uw = edge.u + p * s.dudx;
  float vw = edge.v + p * s.dvdx;
  double w = edge.depth + p * s.dzdx;
  auto at = [&](double u, double v) { return Point{u, v, kDepth ? plane.At(u, v) : 0}; };
  auto reciprocal = [&](double value) { return cut.approximate ? double(Reciprocal3DNow(float(value))) : 1.0 / value; };
  const double inv = 1.0 / w;
  Point start = at(uw * inv, vw * inv);
  int32_t blocks = n >> 5, rest = n & 31;
  if (cut.endsUpTo32 && rest == 0 && blocks > 0) {
    --blocks;
    rest = 32;
  }
  for (; blocks > 0; --blocks) {
    w += s.dzdx32;
    uw += s.dudx32;
    vw += s.dvdx32;
    const double z = reciprocal(w);
    const Point end = at(uw * z, vw * z);
    segment(start, end, 32, true);
    start = end;
  }
  if (rest == 0) return;
  const float r = static_cast<float>(rest);
  const double z = reciprocal(w + r * s.dzdx);
  segment(start, at((uw + r * s.dudx) * z, (vw + r * s.dvdx) * z), rest, false);
}

// The step of an end segment of `length` pixels, from the unrounded start.
int32_t EndStep(double from, double to, int32_t length) { return Trunc(static_cast<float>(to - from) * kInverse[length]); }

// The 10.6 coordinate engine: the upper 16 bits of a doubled coordinate are
// texels in 1/64, so a 1024-texel face wraps to texel 0 by itself.
uint16_t Word(int32_t coordinate) { return static_cast<uint16_t>(static_cast<uint32_t>(coordinate) << 1 >> 16); }
// A block's per-pixel step from its doubled difference, rounded down.
uint16_t BlockStepWord(int32_t difference) { return static_cast<uint16_t>(Wrap(int64_t(difference) * 2) >> 5 >> 16); }
uint16_t PixelStepWord(int32_t step) { return static_cast<uint16_t>(Wrap(int64_t(step) * 2) >> 16); }

struct Words {
  uint16_t u, v, du, dv;
  int32_t d, dd;
};

Words ToWords(Segmentation cut, const Point& a, const Point& b, int32_t length, bool block) {
  const int32_t u = Trunc(a.u), v = Trunc(a.v);
  Words words{Word(u), Word(v), 0, 0, a.d, 0};
  if (!block) {
    words.du = PixelStepWord(EndStep(a.u, b.u, length));
    words.dv = PixelStepWord(EndStep(a.v, b.v, length));
    words.dd = Trunc(static_cast<float>(b.d - a.d) * kInverse[length]);
  } else if (cut.approximate) {
    words.du = BlockStepWord(Trunc(b.u - a.u));
    words.dv = BlockStepWord(Trunc(b.v - a.v));
    words.dd = (b.d - a.d) >> 5;
  } else {
    words.du = BlockStepWord(Wrap(int64_t(Trunc(b.u)) - u));
    words.dv = BlockStepWord(Wrap(int64_t(Trunc(b.v)) - v));
    words.dd = (b.d - a.d) >> 5;
  }
  return words;
}

// The words ride in the upper halves of 32-bit registers: the sums wrap at
// 2^16 exactly as 16-bit words do, without masking after every step.
template <bool kDepth, class Pixel>
void RunWords(const Pixel& pixel, int32_t x, const Words& words, int32_t length) {
  uint32_t u = uint32_t(words.u) << 16, v = uint32_t(words.v) << 16;
  const uint32_t du = uint32_t(words.du) << 16, dv = uint32_t(words.dv) << 16;
  int32_t d = words.d;
  for (int32_t i = 0; i < length; ++i) {
    pixel(x + i, u, v, d);
    u += du;
    v += dv;
    if (kDepth) d = Wrap(int64_t(d) + words.dd);
  }
}

// Runs run(x, words, length) for each segment of the current span.
template <bool kDepth, class Run>
void ForEachWordSegment(Segmentation cut, Run run, DepthPlane plane = {}) {
  const WarpVariantRecord& r = WarpVariant;
  int32_t x = r.spanFirst;
  ForEachSegment<kDepth>(cut, *r.spanEdge, x, r.spanEnd - x, plane,
                         [&](const Point& a, const Point& b, int32_t length, bool block) {
                           run(x, ToWords(cut, a, b, length, block), length);
                           x += length;
                         });
}

// Runs pixel(x, u, v, depth factor) over the current span, with the u and v
// words in the upper halves of u and v.
template <bool kDepth, class Pixel>
void WordSpan(Segmentation cut, Pixel pixel, DepthPlane plane = {}) {
  ForEachWordSegment<kDepth>(cut, [&](int32_t x, const Words& words, int32_t length) {
    // Whole blocks with a constant count, which the compiler unrolls.
    if (length == 32)
      RunWords<kDepth>(pixel, x, words, 32);
    else
      RunWords<kDepth>(pixel, x, words, length);
  }, plane);
}

// Texel index of a word pair, with the state's shift and pitch held in the
// span's own registers rather than read back after every store.
struct WordAddress {
  uint32_t shift = WarpState.coordShift[0];
  int32_t pitch = WarpState.texturePitch;
  int32_t operator()(uint32_t u, uint32_t v) const {
    return int32_t(v >> 16 >> shift) * pitch + int32_t(u >> 16 >> shift);
  }
};

// Face textures always shift by 6: a constant shift is what lets the
// compiler vectorise the index arithmetic.
struct FaceAddress {
  int32_t pitch = WarpState.texturePitch;
  int32_t operator()(uint32_t u, uint32_t v) const { return int32_t(v >> 22) * pitch + int32_t(u >> 22); }
};

template <class Texel, class Address>
void CopySpanWith(Segmentation cut, Address at) {
  auto* const out = reinterpret_cast<Texel*>(WarpVariant.destRow);
  const auto* const texels = static_cast<const Texel*>(WarpState.texturePixels);
  WordSpan<false>(cut, [out, texels, at](int32_t x, uint32_t u, uint32_t v, int32_t) { out[x] = texels[at(u, v)]; });
}

#if defined(__SSE2__)
// Eight pixels per step: the words of eight pixels side by side, their texel
// indices formed by one multiply-add per four with the (1, pitch) word pair.
// Returns the pixels done, a multiple of eight; the caller does the rest.
template <class Texel>
int32_t CopyFaceWordsSse2(Texel* out, const Texel* texels, const Words& words, int32_t length) {
  const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  __m128i u = _mm_add_epi16(_mm_set1_epi16(short(words.u)), _mm_mullo_epi16(lanes, _mm_set1_epi16(short(words.du))));
  __m128i v = _mm_add_epi16(_mm_set1_epi16(short(words.v)), _mm_mullo_epi16(lanes, _mm_set1_epi16(short(words.dv))));
  const __m128i du8 = _mm_set1_epi16(short(words.du << 3)), dv8 = _mm_set1_epi16(short(words.dv << 3));
  const __m128i pitchPair = _mm_set1_epi32(int32_t(WarpState.pitchWords[0]));
  alignas(16) int32_t index[8];
  int32_t i = 0;
  for (; i + 8 <= length; i += 8) {
    const __m128i uu = _mm_srli_epi16(u, 6), vv = _mm_srli_epi16(v, 6);
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_madd_epi16(_mm_unpacklo_epi16(uu, vv), pitchPair));
    _mm_store_si128(reinterpret_cast<__m128i*>(index + 4), _mm_madd_epi16(_mm_unpackhi_epi16(uu, vv), pitchPair));
    for (int k = 0; k < 8; ++k) out[i + k] = texels[index[k]];
    u = _mm_add_epi16(u, du8);
    v = _mm_add_epi16(v, dv8);
  }
  return i;
}
#endif

#if defined(__x86_64__)
// The texel indices of sixteen pixels whose column and row words are
// side by side (each 128-bit half holds eight): pixels 0-3 and 8-11 in
// `low`, 4-7 and 12-15 in `high`.
struct SixteenIndices {
  __m256i low, high;
};

[[gnu::target("avx2")]] inline SixteenIndices IndicesOf(__m256i u, __m256i v, __m256i pitchPair) {
  const __m256i uu = _mm256_srli_epi16(u, 6), vv = _mm256_srli_epi16(v, 6);
  return {_mm256_madd_epi16(_mm256_unpacklo_epi16(uu, vv), pitchPair),
          _mm256_madd_epi16(_mm256_unpackhi_epi16(uu, vv), pitchPair)};
}

// The first `count` (below sixteen) of sixteen pixels: the gathers and
// stores are masked, so that they neither read nor write past them.
[[gnu::target("avx2")]] inline void CopyFaceTailAvx2(uint32_t* out, const int* texels, const SixteenIndices& index,
                                                     int32_t count) {
  const __m256i left = _mm256_set1_epi32(count), zero = _mm256_setzero_si256();
  const __m256i lowMask = _mm256_cmpgt_epi32(left, _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11));
  const __m256i highMask = _mm256_cmpgt_epi32(left, _mm256_setr_epi32(4, 5, 6, 7, 12, 13, 14, 15));
  const __m256i low = _mm256_mask_i32gather_epi32(zero, texels, index.low, lowMask, 4);
  const __m256i high = _mm256_mask_i32gather_epi32(zero, texels, index.high, highMask, 4);
  const __m256i first = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  _mm256_maskstore_epi32(reinterpret_cast<int*>(out), _mm256_cmpgt_epi32(left, first),
                         _mm256_permute2x128_si256(low, high, 0x20));
  if (count > 8) {
    _mm256_maskstore_epi32(reinterpret_cast<int*>(out + 8),
                           _mm256_cmpgt_epi32(left, _mm256_add_epi32(first, _mm256_set1_epi32(8))),
                           _mm256_permute2x128_si256(low, high, 0x31));
  }
}

// Sixteen 32-bit pixels per step with the processor's gather, their texel
// indices by the same multiply-add as the SSE2 copy, and the pixels left
// in one masked step: the copy is always whole, and a span's end costs no
// narrower copies and no pixels one at a time.
[[gnu::target("avx2")]] void CopyFaceWordsAvx2(uint32_t* out, const uint32_t* texels, const Words& words,
                                               int32_t length) {
  const __m256i lanes = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m256i u = _mm256_add_epi16(_mm256_set1_epi16(short(words.u)), _mm256_mullo_epi16(lanes, _mm256_set1_epi16(short(words.du))));
  __m256i v = _mm256_add_epi16(_mm256_set1_epi16(short(words.v)), _mm256_mullo_epi16(lanes, _mm256_set1_epi16(short(words.dv))));
  const __m256i du16 = _mm256_set1_epi16(short(words.du << 4)), dv16 = _mm256_set1_epi16(short(words.dv << 4));
  const __m256i pitchPair = _mm256_set1_epi32(int32_t(WarpState.pitchWords[0]));
  const int* const base = reinterpret_cast<const int*>(texels);
  int32_t i = 0;
  for (; i + 16 <= length; i += 16) {
    const SixteenIndices index = IndicesOf(u, v, pitchPair);
    const __m256i low = _mm256_i32gather_epi32(base, index.low, 4);
    const __m256i high = _mm256_i32gather_epi32(base, index.high, 4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute2x128_si256(low, high, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_permute2x128_si256(low, high, 0x31));
    u = _mm256_add_epi16(u, du16);
    v = _mm256_add_epi16(v, dv16);
  }
  if (i < length) CopyFaceTailAvx2(out + i, base, IndicesOf(u, v, pitchPair), length - i);
}

#endif

// The widest word copy the processor runs. Returns the pixels done; the
// caller does the rest (with AVX2 there is none).
template <class Texel>
int32_t CopyFaceWords(Texel* out, const Texel* texels, const Words& words, int32_t length) {
#if defined(__x86_64__)
  if constexpr (sizeof(Texel) == 4) {
    if (plat::HasAvx2()) {
      CopyFaceWordsAvx2(out, texels, words, length);
      return length;
    }
  }
#endif
  return CopyFaceWordsSse2(out, texels, words, length);
}

template <class Texel>
void CopySpan(Segmentation cut) {
  const WarpStateRecord& warp = WarpState;
  if (warp.coordShift[0] != 6) {
    CopySpanWith<Texel>(cut, WordAddress());
    return;
  }
#if defined(__SSE2__)
  // The multiply-add takes the pitch as a signed word.
  if (warp.texturePitch < 32768) {
    auto* const out = reinterpret_cast<Texel*>(WarpVariant.destRow);
    const auto* const texels = static_cast<const Texel*>(warp.texturePixels);
    const FaceAddress at;
    auto pixel = [out, texels, at](int32_t x, uint32_t u, uint32_t v, int32_t) { out[x] = texels[at(u, v)]; };
    ForEachWordSegment<false>(cut, [&](int32_t x, Words words, int32_t length) {
      const int32_t done = CopyFaceWords(out + x, texels, words, length);
      words.u = uint16_t(words.u + done * words.du);
      words.v = uint16_t(words.v + done * words.dv);
      RunWords<false>(pixel, x + done, words, length - done);
    });
    return;
  }
#endif
  CopySpanWith<Texel>(cut, FaceAddress());
}

void Put24(uint8_t* row, int32_t x, uint32_t rgb) {
  uint8_t* pixel = row + ptrdiff_t(x) * 3;
  pixel[0] = uint8_t(rgb);
  pixel[1] = uint8_t(rgb >> 8);
  pixel[2] = uint8_t(rgb >> 16);
}

void Span24(Segmentation cut) {
  uint8_t* const out = WarpVariant.destRow;
  const auto* const texels = static_cast<const uint32_t*>(WarpState.texturePixels);
  const WordAddress at;
  WordSpan<false>(cut, [out, texels, at](int32_t x, uint32_t u, uint32_t v, int32_t) { Put24(out, x, texels[at(u, v)]); });
}

// The four texels around a 10.6 coordinate with 6-bit weights summing to
// 4096. The neighbours to the right and below stay on the last column and
// row, so the texture's edge filters with itself instead of reading past it.
template <class Texel>
struct Bilinear6 {
  Texel t[4];
  uint32_t w[4];

  Bilinear6(uint32_t u, uint32_t v) {
    const WarpStateRecord& warp = WarpState;
    const uint32_t shift = warp.coordShift[0];
    const Texel* base = static_cast<const Texel*>(warp.texturePixels) + WordAddress()(u, v);
    const int32_t right = int32_t(u >> 16 >> shift) < warp.textureWidth - 1 ? 1 : 0;
    const int32_t below = int32_t(v >> 16 >> shift) < warp.textureHeight - 1 ? warp.texturePitch : 0;
    t[0] = base[0];
    t[1] = base[right];
    t[2] = base[below];
    t[3] = base[below + right];
    const uint32_t fu = u >> 16 & 63u, fv = v >> 16 & 63u;
    w[0] = (64 - fu) * (64 - fv);
    w[1] = fu * (64 - fv);
    w[2] = (64 - fu) * fv;
    w[3] = fu * fv;
  }
  uint32_t Channel(uint32_t shift, uint32_t mask) const {
    uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) sum += (uint32_t(t[i]) >> shift & mask) * w[i];
    return sum >> 12;
  }
  uint32_t Rgb() const { return Channel(0, 0xFF) | Channel(8, 0xFF) << 8 | Channel(16, 0xFF) << 16; }
};

template <class Texel>
DepthPlane PlaneFor() {
  const WarpStateRecord& warp = WarpState;
  return sizeof(Texel) == 4 ? DepthPlane{warp.depthPlaneA32, warp.depthPlaneB32, warp.depthPlaneC32}
                            : DepthPlane{warp.depthPlaneA16, warp.depthPlaneB16, warp.depthPlaneC16};
}

// The depth factor of a depth texel sits unsigned in its upper 16 bits.
uint32_t DepthFactor(uint32_t texel) { return texel >> 16; }

void DepthSpan32(Segmentation cut) {
  auto* const out = reinterpret_cast<uint32_t*>(WarpVariant.zRow);
  const auto* const texels = static_cast<const uint32_t*>(WarpState.depthTexturePixels);
  const WordAddress at;
  WordSpan<true>(cut, [out, texels, at](int32_t x, uint32_t u, uint32_t v, int32_t d) {
    out[x] = DepthFactor(texels[at(u, v)]) * static_cast<uint32_t>(d);
  }, PlaneFor<uint32_t>());
}

void DepthSpan16(Segmentation cut) {
  auto* const out = reinterpret_cast<uint16_t*>(WarpVariant.zRow);
  const auto* const texels = static_cast<const uint32_t*>(WarpState.depthTexturePixels);
  const int32_t base = WarpState.depthBase16;
  const WordAddress at;
  WordSpan<true>(cut, [out, texels, at, base](int32_t x, uint32_t u, uint32_t v, int32_t d) {
    const int32_t product = Wrap(int64_t(DepthFactor(texels[at(u, v)])) * d);
    out[x] = static_cast<uint16_t>((product >> 16) + base);
  }, PlaneFor<uint16_t>());
}

}  // namespace

void WarpSpan16P5() {
  // 24.8 coordinates; the texel offset moves by carries out of the two 8-bit
  // fractions instead of a multiply per pixel.
  const WarpVariantRecord& r = WarpVariant;
  const int32_t pitch = WarpState.texturePitch;
  const auto* texels = static_cast<const uint16_t*>(WarpState.texturePixels);
  auto* out = reinterpret_cast<uint16_t*>(r.destRow);
  int32_t x = r.spanFirst;
  ForEachSegment<false>(kExact, *r.spanEdge, x, r.spanEnd - x, {},
                        [&](const Point& a, const Point& b, int32_t length, bool block) {
                          const int32_t u = Trunc(a.u), v = Trunc(a.v);
                          const int32_t du = block ? Wrap(int64_t(Trunc(b.u)) - u) >> 5 : EndStep(a.u, b.u, length);
                          const int32_t dv = block ? Wrap(int64_t(Trunc(b.v)) - v) >> 5 : EndStep(a.v, b.v, length);
                          ptrdiff_t offset = ptrdiff_t(v >> 8) * pitch + (u >> 8);
                          uint32_t fu = uint32_t(u) & 255, fv = uint32_t(v) & 255;
                          const ptrdiff_t s0 = ptrdiff_t(dv >> 8) * pitch + (du >> 8), s1 = s0 + pitch;
                          for (int32_t end = x + length; x < end; ++x) {
                            out[x] = texels[offset];
                            fv += uint32_t(dv) & 255;
                            fu += uint32_t(du) & 255;
                            offset += (fv > 255 ? s1 : s0) + (fu > 255 ? 1 : 0);
                            fv &= 255;
                            fu &= 255;
                          }
                        });
}

void WarpSpan16MMX() { CopySpan<uint16_t>(kExact); }
void WarpSpan32MMX() { CopySpan<uint32_t>(kExact); }
void WarpSpan24MMX() { Span24(kExact); }

void WarpSpan16BilinearMMX() {
  // Blue and green are filtered in place, red shifted down and back: every
  // bit of every channel counts, for any layout with red in the top field.
  const WarpStateRecord& warp = WarpState;
  const uint32_t blue = warp.channelPairMask[0] & 0xFFFF, green = warp.channelPairMask[1] & 0xFFFF;
  const uint32_t redShift = warp.channelByteMask[0];
  auto* out = reinterpret_cast<uint16_t*>(WarpVariant.destRow);
  WordSpan<false>(kExact, [&](int32_t x, uint32_t u, uint32_t v, int32_t) {
    const Bilinear6<uint16_t> f(u, v);
    out[x] = uint16_t(f.Channel(redShift, 0xFFFFu >> redShift) << redShift | (f.Channel(0, green) & green) |
                      (f.Channel(0, blue) & blue));
  });
}

void WarpSpan32BilinearMMX() {
  auto* out = reinterpret_cast<uint32_t*>(WarpVariant.destRow);
  WordSpan<false>(kExact, [&](int32_t x, uint32_t u, uint32_t v, int32_t) { out[x] = Bilinear6<uint32_t>(u, v).Rgb(); });
}

void WarpSpan24BilinearMMX() {
  uint8_t* out = WarpVariant.destRow;
  WordSpan<false>(kExact, [&](int32_t x, uint32_t u, uint32_t v, int32_t) { Put24(out, x, Bilinear6<uint32_t>(u, v).Rgb()); });
}

void WarpSpanZ32MMX() { DepthSpan32(kExact); }
void WarpSpanZ16MMX() { DepthSpan16(kExact); }
// The SSE2 member differs from the MMX one only in how many texel indices it
// forms per step; its values are the same.
void WarpSpanZ16SSE2() { DepthSpan16(kExact); }

void WarpSpanZ32CopyMMX() {
  auto* const out = reinterpret_cast<uint32_t*>(WarpVariant.zRow);
  const auto* const texels = static_cast<const uint32_t*>(WarpState.depthTexturePixels);
  const WordAddress at;
  WordSpan<false>(kExact, [out, texels, at](int32_t x, uint32_t u, uint32_t v, int32_t) { out[x] = texels[at(u, v)]; });
}

void WarpSpan16K63D() { CopySpan<uint16_t>(kApproximate); }
void WarpSpan32K63D() { CopySpan<uint32_t>(kApproximate); }
void WarpSpan24K63D() { Span24(kApproximate); }
void WarpSpanZ32K63D() { DepthSpan32(kApproximate); }
void WarpSpanZ16K63D() { DepthSpan16(kApproximate); }
