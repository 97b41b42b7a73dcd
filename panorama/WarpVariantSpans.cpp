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

// Exact texture coordinates (and depth factor) at one column of the span,
// with the coordinates truncated once: a block's end is the next block's
// start.
struct Point {
  double u, v;
  int32_t d;
  int32_t tu = Trunc(u), tv = Trunc(v);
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
// texels in 1/64, so a 1024-texel face wraps to texel 0 by itself. The lower
// 16 bits keep the rest of the coordinate, and the steps keep theirs: steps
// cut to 1/64 texel fell short by up to half a texel at a block's end, and
// the straight lines of a face came out in waves that changed from row to row.
uint32_t Fixed(int32_t coordinate) { return static_cast<uint32_t>(coordinate) << 1; }
// A block's per-pixel step from its doubled difference, rounded down.
uint32_t BlockStep(int32_t difference) { return static_cast<uint32_t>(Wrap(int64_t(difference) * 2) >> 5); }
uint32_t PixelStep(int32_t step) { return static_cast<uint32_t>(Wrap(int64_t(step) * 2)); }

// A segment's start and steps: each a 10.6 word in its upper half and the
// word's fraction below.
struct Words {
  uint32_t u, v, du, dv;
  int32_t d, dd;
};

// Inlined into the segment loops, where the family's segmentation is a
// constant.
[[gnu::always_inline]] inline Words ToWords(Segmentation cut, const Point& a, const Point& b, int32_t length,
                                            bool block) {
  const int32_t u = a.tu, v = a.tv;
  Words words{Fixed(u), Fixed(v), 0, 0, a.d, 0};
  if (!block) {
    words.du = PixelStep(EndStep(a.u, b.u, length));
    words.dv = PixelStep(EndStep(a.v, b.v, length));
    words.dd = Trunc(static_cast<float>(b.d - a.d) * kInverse[length]);
  } else if (cut.approximate) {
    words.du = BlockStep(Trunc(b.u - a.u));
    words.dv = BlockStep(Trunc(b.v - a.v));
    words.dd = (b.d - a.d) >> 5;
  } else {
    words.du = BlockStep(Wrap(int64_t(b.tu) - u));
    words.dv = BlockStep(Wrap(int64_t(b.tv) - v));
    words.dd = (b.d - a.d) >> 5;
  }
  return words;
}

// The sums wrap at 2^32, so the words wrap at 2^16 exactly as 16-bit words
// do, without masking after every step.
template <bool kDepth, class Pixel>
void RunWords(const Pixel& pixel, int32_t x, const Words& words, int32_t length) {
  uint32_t u = words.u, v = words.v;
  int32_t d = words.d;
  for (int32_t i = 0; i < length; ++i) {
    pixel(x + i, u, v, d);
    u += words.du;
    v += words.dv;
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

// A span's texel indices, formed a run of segments at a time before any
// texel of them is read: the index arithmetic runs in wide steps without
// waiting on the texture, and the fetch after it is one plain pass over
// known offsets. Interleaving the two per segment left the index steps
// queued behind the fetches and each block's division.
class FaceIndexRun {
 public:
  // Texel indices of `length` pixels from a segment's words, after those
  // already in the run. A step may write lanes past the segment's end: the
  // next segment overwrites them, or they lie past the run's count.
  void Append(const Words& words, int32_t length);
  // Whether another segment (at most 32 pixels) may not fit.
  bool Full() const { return m_count > kCapacity - 32; }
  // Copies the run's texels to `out` and empties the run; returns the pixels
  // copied.
  template <class Texel>
  int32_t Fetch(Texel* out, const Texel* texels);

 private:
  static constexpr int32_t kCapacity = 512;
  static constexpr int32_t kStep = 8;  // lanes a step writes
  alignas(32) int32_t m_index[kCapacity + kStep];
  int32_t m_count = 0;
};

#if defined(__SSE2__)
// Texel indices of four pixels from their coordinates: the texel column and
// row side by side in each lane, formed by one multiply-add with the
// (1, pitch) word pair, which takes the pitch as a signed word (CopySpan
// sends wider textures elsewhere).
inline __m128i FaceIndices(__m128i u, __m128i v, __m128i pitchPair) {
  return _mm_madd_epi16(_mm_or_si128(_mm_srli_epi32(u, 22), _mm_slli_epi32(_mm_srli_epi32(v, 22), 16)), pitchPair);
}

// Four coordinates side by side: the first and its next three steps.
inline __m128i FourLanes(uint32_t first, uint32_t step) {
  return _mm_setr_epi32(int32_t(first), int32_t(first + step), int32_t(first + 2 * step), int32_t(first + 3 * step));
}

// Eight pixels per step, in two sets of four lanes.
void AppendSse2(int32_t* index, const Words& words, int32_t length) {
  __m128i u0 = FourLanes(words.u, words.du), v0 = FourLanes(words.v, words.dv);
  __m128i u1 = FourLanes(words.u + 4 * words.du, words.du), v1 = FourLanes(words.v + 4 * words.dv, words.dv);
  const __m128i du8 = _mm_set1_epi32(int32_t(words.du << 3)), dv8 = _mm_set1_epi32(int32_t(words.dv << 3));
  const __m128i pitchPair = _mm_set1_epi32(int32_t(WarpState.pitchWords[0]));
  for (int32_t i = 0; i < length; i += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index + i), FaceIndices(u0, v0, pitchPair));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index + i + 4), FaceIndices(u1, v1, pitchPair));
    u0 = _mm_add_epi32(u0, du8);
    v0 = _mm_add_epi32(v0, dv8);
    u1 = _mm_add_epi32(u1, du8);
    v1 = _mm_add_epi32(v1, dv8);
  }
}
#endif

#if defined(__x86_64__)
// The same in one set of eight lanes.
[[gnu::target("avx2")]] void AppendAvx2(int32_t* index, const Words& words, int32_t length) {
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  __m256i u = _mm256_add_epi32(_mm256_set1_epi32(int32_t(words.u)),
                               _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int32_t(words.du))));
  __m256i v = _mm256_add_epi32(_mm256_set1_epi32(int32_t(words.v)),
                               _mm256_mullo_epi32(lanes, _mm256_set1_epi32(int32_t(words.dv))));
  const __m256i du8 = _mm256_set1_epi32(int32_t(words.du << 3)), dv8 = _mm256_set1_epi32(int32_t(words.dv << 3));
  const __m256i pitchPair = _mm256_set1_epi32(int32_t(WarpState.pitchWords[0]));
  for (int32_t i = 0; i < length; i += 8) {
    const __m256i columnAndRow =
        _mm256_or_si256(_mm256_srli_epi32(u, 22), _mm256_slli_epi32(_mm256_srli_epi32(v, 22), 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + i), _mm256_madd_epi16(columnAndRow, pitchPair));
    u = _mm256_add_epi32(u, du8);
    v = _mm256_add_epi32(v, dv8);
  }
}
#endif

void FaceIndexRun::Append(const Words& words, int32_t length) {
  int32_t* const index = m_index + m_count;
  m_count += length;
#if defined(__x86_64__)
  if (plat::HasAvx2()) {
    AppendAvx2(index, words, length);
    return;
  }
#endif
#if defined(__SSE2__)
  AppendSse2(index, words, length);
#else
  const FaceAddress at;
  uint32_t u = words.u, v = words.v;
  for (int32_t i = 0; i < length; ++i, u += words.du, v += words.dv) index[i] = at(u, v);
#endif
}

template <class Texel>
int32_t FaceIndexRun::Fetch(Texel* out, const Texel* texels) {
  const int32_t count = m_count;
  int32_t i = 0;
  // Eight indices read ahead of their texels, so that eight independent loads
  // are in flight instead of each waiting behind its own index.
  for (; i + 8 <= count; i += 8) {
    int32_t at[8];
    for (int32_t k = 0; k < 8; ++k) at[k] = m_index[i + k];
    for (int32_t k = 0; k < 8; ++k) out[i + k] = texels[at[k]];
  }
  for (; i < count; ++i) out[i] = texels[m_index[i]];
  m_count = 0;
  return count;
}

// Inlined into each family's span, so that the family's segmentation is a
// constant of its segment loop.
template <class Texel>
[[gnu::always_inline]] inline void CopySpan(Segmentation cut) {
  const WarpStateRecord& warp = WarpState;
  if (warp.coordShift[0] != 6) {
    CopySpanWith<Texel>(cut, WordAddress());
    return;
  }
  if (warp.texturePitch >= 32768) {
    CopySpanWith<Texel>(cut, FaceAddress());
    return;
  }
  Texel* out = reinterpret_cast<Texel*>(WarpVariant.destRow) + WarpVariant.spanFirst;
  const auto* const texels = static_cast<const Texel*>(warp.texturePixels);
  FaceIndexRun run;
  ForEachWordSegment<false>(cut, [&](int32_t, const Words& words, int32_t length) {
    run.Append(words, length);
    if (run.Full()) out += run.Fetch(out, texels);
  });
  run.Fetch(out, texels);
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
                          const int32_t u = a.tu, v = a.tv;
                          const int32_t du = block ? Wrap(int64_t(b.tu) - u) >> 5 : EndStep(a.u, b.u, length);
                          const int32_t dv = block ? Wrap(int64_t(b.tv) - v) >> 5 : EndStep(a.v, b.v, length);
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
