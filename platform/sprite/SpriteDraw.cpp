#include "platform/sprite/SpriteDraw.h"

#include <immintrin.h>

#include "platform/system/CpuFeatures.h"

namespace plat {

namespace {

uint32_t Channel(uint32_t argb, int channel) { return (argb >> (16 - 8 * channel)) & 0xFF; }

// A channel value of `width` bits widened to 8 bits by repeating its bits,
// so that the largest value becomes 255.
uint32_t Widen(uint32_t value, uint32_t width) {
  if (width == 0) return 0;
  uint32_t wide = value << (8 - width);
  for (uint32_t filled = width; filled < 8; filled *= 2) wide |= wide >> filled;
  return wide & 0xFF;
}

}  // namespace

bool SpriteScreen::FromLayout(const uint8_t* layout, SpriteScreen& screen) {
  if (layout == nullptr || layout[0] > 2) return false;
  screen.is32 = layout[0] == 2;
  const uint32_t bits = screen.is32 ? 32 : 16;
  uint32_t channels = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t position = layout[1 + 2 * c], loss = layout[2 + 2 * c];
    if (loss > 8 || position + (8 - loss) > bits) return false;
    screen.shift[c] = position;
    screen.loss[c] = loss;
    screen.max[c] = (1u << (8 - loss)) - 1;
    channels |= screen.max[c] << position;
  }
  screen.fill = screen.is32 ? ~channels : 0;
  return true;
}

uint32_t SpriteScreen::Colour(uint32_t argb) const {
  uint32_t pixel = fill;
  for (int c = 0; c < 3; ++c) pixel |= (Channel(argb, c) >> loss[c]) << shift[c];
  return pixel;
}

uint32_t SpriteScreen::Quantised(uint32_t argb) const {
  uint32_t texel = 0xFF000000;
  for (int c = 0; c < 3; ++c) {
    texel |= Widen(Channel(argb, c) >> loss[c], 8 - loss[c]) << (16 - 8 * c);
  }
  return texel;
}

namespace {

using Wide = __m256i;

#define AVX2_INLINE gnu::target("avx2"), gnu::always_inline

// Eight palette indices, one a lane.
[[AVX2_INLINE]] inline Wide LoadIndices(const uint8_t* indices) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices)));
}

[[AVX2_INLINE]] inline Wide LookUp(const uint32_t* table, Wide indices) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), indices, 4);
}

// Eight pixels, one a 32-bit lane.
[[AVX2_INLINE]] inline Wide LoadPixels(const uint16_t* pixels) {
  return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)));
}

[[AVX2_INLINE]] inline Wide LoadPixels(const uint32_t* pixels) {
  return _mm256_loadu_si256(reinterpret_cast<const Wide*>(pixels));
}

// Each lane's low 16 bits, as the cast to a 16-bit pixel keeps them.
[[AVX2_INLINE]] inline void StorePixels(uint16_t* pixels, Wide lanes) {
  const Wide low = _mm256_and_si256(lanes, _mm256_set1_epi32(0xFFFF));
  const Wide words = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, low), _MM_SHUFFLE(3, 1, 2, 0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm256_castsi256_si128(words));
}

[[AVX2_INLINE]] inline void StorePixels(uint32_t* pixels, Wide lanes) {
  _mm256_storeu_si256(reinterpret_cast<Wide*>(pixels), lanes);
}

// A run of eight pixels or more, eight at a time; where the count is no
// multiple of eight, the last eight pixels are done again as one group,
// from the destination as it was before the run.
template <class Pixel, class Group>
[[AVX2_INLINE]] inline int64_t ForEachGroup(Pixel* out, const uint8_t* indices, int64_t count, const Group& group) {
  const int64_t last = count - 8;
  const Wide lastBefore = LoadPixels(out + last);
  int64_t i = 0;
  for (; i <= last; i += 8) StorePixels(out + i, group(LoadIndices(indices + i), LoadPixels(out + i)));
  if (i < count) StorePixels(out + last, group(LoadIndices(indices + last), lastBefore));
  return count;
}

struct CopyGroup {
  const uint32_t* colours;
  [[AVX2_INLINE]] Wide operator()(Wide indices, Wide) const { return LookUp(colours, indices); }
};

// A channel of each lane at the bottom of the lane.
[[AVX2_INLINE]] inline Wide ChannelOf(Wide pixels, __m128i shift, Wide max) {
  return _mm256_and_si256(_mm256_srl_epi32(pixels, shift), max);
}

// BlendTerms' divisions. The products of a channel and `keep` stay below
// 65536, so that they are made in 16-bit lanes.
[[AVX2_INLINE]] inline Wide DivideLanes(Wide t, Wide mask) {
  return _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(t, _mm256_and_si256(_mm256_srli_epi32(t, 8), mask)), 8),
                          mask);
}

// BlendSpan's loop, in lanes.
struct BlendGroup {
  const BlendTerms& terms;
  __m128i shiftRed, shiftGreen, shiftBlue;
  Wide maxRed, maxGreen, maxBlue, keep, fill;

  [[AVX2_INLINE]] BlendGroup(const BlendTerms& terms, const SpriteScreen& screen)
      : terms(terms),
        shiftRed(_mm_cvtsi32_si128(static_cast<int>(screen.shift[0]))),
        shiftGreen(_mm_cvtsi32_si128(static_cast<int>(screen.shift[1]))),
        shiftBlue(_mm_cvtsi32_si128(static_cast<int>(screen.shift[2]))),
        maxRed(_mm256_set1_epi32(static_cast<int>(screen.max[0]))),
        maxGreen(_mm256_set1_epi32(static_cast<int>(screen.max[1]))),
        maxBlue(_mm256_set1_epi32(static_cast<int>(screen.max[2]))),
        keep(_mm256_set1_epi16(static_cast<int16_t>(terms.keep))),
        fill(_mm256_set1_epi32(static_cast<int>(screen.fill))) {}

  [[AVX2_INLINE]] Wide operator()(Wide indices, Wide d) const {
    const Wide redBlue =
        _mm256_or_si256(_mm256_slli_epi32(ChannelOf(d, shiftRed, maxRed), 16), ChannelOf(d, shiftBlue, maxBlue));
    const Wide green = _mm256_slli_epi32(_mm256_mullo_epi16(ChannelOf(d, shiftGreen, maxGreen), keep), 8);
    const Wide rb = DivideLanes(_mm256_add_epi32(LookUp(terms.redBlue, indices), _mm256_mullo_epi16(redBlue, keep)),
                                _mm256_set1_epi32(0xFF00FF));
    const Wide g = DivideLanes(_mm256_add_epi32(LookUp(terms.green, indices), green), _mm256_set1_epi32(0xFF00));
    const Wide red = _mm256_sll_epi32(_mm256_srli_epi32(rb, 16), shiftRed);
    const Wide blue = _mm256_sll_epi32(_mm256_and_si256(rb, _mm256_set1_epi32(0xFF)), shiftBlue);
    return _mm256_or_si256(_mm256_or_si256(fill, red),
                           _mm256_or_si256(_mm256_sll_epi32(_mm256_srli_epi32(g, 8), shiftGreen), blue));
  }
};

template <class Pixel>
[[gnu::target("avx2")]] int64_t CopyRowAvx2(Pixel* out, const uint8_t* indices, int64_t count,
                                            const uint32_t* colours) {
  return ForEachGroup(out, indices, count, CopyGroup{colours});
}

template <class Pixel>
[[gnu::target("avx2")]] int64_t BlendRowAvx2(Pixel* out, const uint8_t* indices, int64_t count, const BlendTerms& terms,
                                             const SpriteScreen& screen) {
  return ForEachGroup(out, indices, count, BlendGroup(terms, screen));
}

#undef AVX2_INLINE

}  // namespace

int64_t CopyRowWide(uint16_t* out, const uint8_t* indices, int64_t count, const uint32_t* colours) {
  return HasAvx2() ? CopyRowAvx2(out, indices, count, colours) : 0;
}

int64_t CopyRowWide(uint32_t* out, const uint8_t* indices, int64_t count, const uint32_t* colours) {
  return HasAvx2() ? CopyRowAvx2(out, indices, count, colours) : 0;
}

int64_t BlendRowWide(uint16_t* out, const uint8_t* indices, int64_t count, const BlendTerms& terms,
                     const SpriteScreen& screen) {
  return HasAvx2() ? BlendRowAvx2(out, indices, count, terms, screen) : 0;
}

int64_t BlendRowWide(uint32_t* out, const uint8_t* indices, int64_t count, const BlendTerms& terms,
                     const SpriteScreen& screen) {
  return HasAvx2() ? BlendRowAvx2(out, indices, count, terms, screen) : 0;
}

}  // namespace plat
