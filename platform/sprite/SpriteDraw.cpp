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

// Sixteen colours of a 16-bit screen, one a 16-bit lane. Such colours lie
// below 65536, so that the saturating pack keeps them whole.
[[AVX2_INLINE]] inline Wide LookUpWords(const uint32_t* colours, const uint8_t* indices) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices));
  const Wide low = LookUp(colours, _mm256_cvtepu8_epi32(bytes));
  const Wide high = LookUp(colours, _mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8)));
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), _MM_SHUFFLE(3, 1, 2, 0));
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

// Eight pixels a group, one a 32-bit lane.
template <class Pixel>
struct EightLanes {
  static constexpr int64_t kWidth = 8;
  [[AVX2_INLINE]] static Wide Load(const Pixel* pixels) { return LoadPixels(pixels); }
  [[AVX2_INLINE]] static void Store(Pixel* pixels, Wide lanes) { StorePixels(pixels, lanes); }
};

// Sixteen 16-bit pixels a group, one a 16-bit lane.
struct SixteenWords {
  static constexpr int64_t kWidth = 16;
  [[AVX2_INLINE]] static Wide Load(const uint16_t* pixels) {
    return _mm256_loadu_si256(reinterpret_cast<const Wide*>(pixels));
  }
  [[AVX2_INLINE]] static void Store(uint16_t* pixels, Wide words) {
    _mm256_storeu_si256(reinterpret_cast<Wide*>(pixels), words);
  }
};

// A run of at least a group's width of pixels, a group at a time; the last
// group's width of pixels is always done as the last group, from the
// destination as it was before the run, overlapping the group before it
// where the count is no multiple of the width. Runs are short, so that a
// branch on that would be mispredicted about every other run.
template <class Group, class Pixel>
[[AVX2_INLINE]] inline int64_t ForEachGroup(Pixel* out, const uint8_t* indices, int64_t count, const Group& group) {
  const int64_t last = count - Group::kWidth;
  const Wide lastBefore = Group::Load(out + last);
  for (int64_t i = 0; i < last; i += Group::kWidth) Group::Store(out + i, group(indices + i, Group::Load(out + i)));
  Group::Store(out + last, group(indices + last, lastBefore));
  return count;
}

template <class Pixel>
struct CopyGroup : EightLanes<Pixel> {
  const uint32_t* colours;
  explicit CopyGroup(const uint32_t* colours) : colours(colours) {}
  [[AVX2_INLINE]] Wide operator()(const uint8_t* indices, Wide) const { return LookUp(colours, LoadIndices(indices)); }
};

struct CopyWordsGroup : SixteenWords {
  const uint32_t* colours;
  explicit CopyWordsGroup(const uint32_t* colours) : colours(colours) {}
  [[AVX2_INLINE]] Wide operator()(const uint8_t* indices, Wide) const { return LookUpWords(colours, indices); }
};

// A channel of each lane at the bottom of the lane.
[[AVX2_INLINE]] inline Wide ChannelOf(Wide pixels, __m128i shift, Wide max) {
  return _mm256_and_si256(_mm256_srl_epi32(pixels, shift), max);
}

// The blend of each 16-bit lane's source and destination values:
// t = s a + d (255 - a) + 128, then (t + (t >> 8)) >> 8. BlendTerms' sums,
// which stay below 65536 for channels of up to 8 bits, so that they are made
// in 16-bit lanes; lanes whose s and d are both 0 give 0.
struct Weights {
  Wide alpha, keep;

  [[AVX2_INLINE]] explicit Weights(const BlendTerms& terms)
      : alpha(_mm256_set1_epi16(static_cast<int16_t>(terms.alpha))),
        keep(_mm256_set1_epi16(static_cast<int16_t>(terms.keep))) {}

  [[AVX2_INLINE]] Wide Mix(Wide s, Wide d, Wide half) const {
    const Wide t =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, alpha), _mm256_mullo_epi16(d, keep)), half);
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
  }
};

// BlendSpan's loop, in lanes, for any layout. The source's share is made
// from the palette colour in the lanes rather than looked up in BlendTerms'
// tables, one gather a pixel instead of two. Red and blue share a lane as in
// the loop.
template <class Pixel>
struct BlendGroup : EightLanes<Pixel> {
  const uint32_t* colours;
  Weights weights;
  __m128i shiftRed, shiftGreen, shiftBlue;
  Wide maxRed, maxGreen, maxBlue, fill;

  [[AVX2_INLINE]] BlendGroup(const BlendTerms& terms, const SpriteScreen& screen)
      : colours(terms.colours),
        weights(terms),
        shiftRed(_mm_cvtsi32_si128(static_cast<int>(screen.shift[0]))),
        shiftGreen(_mm_cvtsi32_si128(static_cast<int>(screen.shift[1]))),
        shiftBlue(_mm_cvtsi32_si128(static_cast<int>(screen.shift[2]))),
        maxRed(_mm256_set1_epi32(static_cast<int>(screen.max[0]))),
        maxGreen(_mm256_set1_epi32(static_cast<int>(screen.max[1]))),
        maxBlue(_mm256_set1_epi32(static_cast<int>(screen.max[2]))),
        fill(_mm256_set1_epi32(static_cast<int>(screen.fill))) {}

  [[AVX2_INLINE]] Wide RedBlue(Wide pixels) const {
    return _mm256_or_si256(_mm256_slli_epi32(ChannelOf(pixels, shiftRed, maxRed), 16),
                           ChannelOf(pixels, shiftBlue, maxBlue));
  }

  [[AVX2_INLINE]] Wide operator()(const uint8_t* indices, Wide d) const {
    const Wide s = LookUp(colours, LoadIndices(indices));
    const Wide rb = weights.Mix(RedBlue(s), RedBlue(d), _mm256_set1_epi32(0x800080));
    const Wide g = weights.Mix(ChannelOf(s, shiftGreen, maxGreen), ChannelOf(d, shiftGreen, maxGreen),
                               _mm256_set1_epi32(0x80));
    const Wide red = _mm256_sll_epi32(_mm256_srli_epi32(rb, 16), shiftRed);
    const Wide blue = _mm256_sll_epi32(_mm256_and_si256(rb, _mm256_set1_epi32(0xFF)), shiftBlue);
    return _mm256_or_si256(_mm256_or_si256(fill, red), _mm256_or_si256(_mm256_sll_epi32(g, shiftGreen), blue));
  }
};

// 16-bit screens: sixteen pixels a group, each channel in 16-bit lanes.
struct BlendWordsGroup : SixteenWords {
  const uint32_t* colours;
  Weights weights;
  __m128i shift[3];
  Wide max[3];

  [[AVX2_INLINE]] BlendWordsGroup(const BlendTerms& terms, const SpriteScreen& screen)
      : colours(terms.colours), weights(terms) {
    for (int c = 0; c < 3; ++c) {
      shift[c] = _mm_cvtsi32_si128(static_cast<int>(screen.shift[c]));
      max[c] = _mm256_set1_epi16(static_cast<int16_t>(screen.max[c]));
    }
  }

  [[AVX2_INLINE]] Wide Channel(Wide pixels, int c) const {
    return _mm256_and_si256(_mm256_srl_epi16(pixels, shift[c]), max[c]);
  }

  [[AVX2_INLINE]] Wide operator()(const uint8_t* indices, Wide d) const {
    const Wide s = LookUpWords(colours, indices);
    const Wide half = _mm256_set1_epi16(0x80);
    Wide out = _mm256_setzero_si256();
    for (int c = 0; c < 3; ++c) {
      out = _mm256_or_si256(out, _mm256_sll_epi16(weights.Mix(Channel(s, c), Channel(d, c), half), shift[c]));
    }
    return out;
  }
};

// 32-bit screens whose channels are whole bytes, in any order: every byte
// is blended in a 16-bit lane, and the bytes outside the channels are then
// set to the screen's fill.
struct BlendBytesGroup : EightLanes<uint32_t> {
  const uint32_t* colours;
  Weights weights;
  Wide channels, fill;

  static bool Fits(const SpriteScreen& screen) {
    for (int c = 0; c < 3; ++c) {
      if (screen.loss[c] != 0 || screen.shift[c] % 8 != 0) return false;
    }
    return screen.is32;
  }

  [[AVX2_INLINE]] BlendBytesGroup(const BlendTerms& terms, const SpriteScreen& screen)
      : colours(terms.colours),
        weights(terms),
        channels(_mm256_set1_epi32(static_cast<int>(~screen.fill))),
        fill(_mm256_set1_epi32(static_cast<int>(screen.fill))) {}

  [[AVX2_INLINE]] Wide operator()(const uint8_t* indices, Wide d) const {
    const Wide s = LookUp(colours, LoadIndices(indices));
    const Wide zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(0x80);
    const Wide low = weights.Mix(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), half);
    const Wide high = weights.Mix(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), half);
    return _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(low, high), channels), fill);
  }
};

template <class Pixel>
[[gnu::target("avx2")]] int64_t CopyRowAvx2(Pixel* out, const uint8_t* indices, int64_t count,
                                            const uint32_t* colours) {
  if constexpr (sizeof(Pixel) == 2) {
    if (count >= SixteenWords::kWidth) return ForEachGroup(out, indices, count, CopyWordsGroup(colours));
  }
  return ForEachGroup(out, indices, count, CopyGroup<Pixel>(colours));
}

template <class Pixel>
[[gnu::target("avx2")]] int64_t BlendRowAvx2(Pixel* out, const uint8_t* indices, int64_t count, const BlendTerms& terms,
                                             const SpriteScreen& screen) {
  if constexpr (sizeof(Pixel) == 2) {
    if (count >= SixteenWords::kWidth) return ForEachGroup(out, indices, count, BlendWordsGroup(terms, screen));
  } else {
    if (BlendBytesGroup::Fits(screen)) return ForEachGroup(out, indices, count, BlendBytesGroup(terms, screen));
  }
  return ForEachGroup(out, indices, count, BlendGroup<Pixel>(terms, screen));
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
