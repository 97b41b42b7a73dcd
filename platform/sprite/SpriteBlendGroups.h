#pragma once

// The groups that turn a run's palette colours and the destination pixels
// under them into the pixels drawn, 256 bits at a time, shared by the sprite
// files built for AVX2 and for AVX-512. Include it only from such a file.
// Everything here is of internal linkage on purpose: an inline function of
// external linkage compiled with one file's instruction set could be the
// copy the linker keeps for the other file.

#include <immintrin.h>

#include "platform/sprite/SpriteDraw.h"

namespace plat {

namespace {

using Wide = __m256i;

// Each group below turns the palette colours `s` and the destination
// pixels `d` of its lanes into the pixels drawn.
struct CopyGroup {
  const uint32_t* colours;
  [[gnu::always_inline]] Wide operator()(Wide s, Wide) const { return s; }
};

// A channel of each lane at the bottom of the lane.
[[gnu::always_inline]] inline Wide ChannelOf(Wide pixels, __m128i shift, Wide max) {
  return _mm256_and_si256(_mm256_srl_epi32(pixels, shift), max);
}

// The blend of each 16-bit lane's source and destination values:
// t = s a + d (255 - a) + 128, then (t + (t >> 8)) >> 8, which for t below
// 65536 is the high half of t * 257. BlendTerms' sums,
// which stay below 65536 for channels of up to 8 bits, so that they are made
// in 16-bit lanes; lanes whose s and d are both 0 give 0.
struct Weights {
  Wide alpha, keep;

  [[gnu::always_inline]] explicit Weights(const BlendTerms& terms)
      : alpha(_mm256_set1_epi16(static_cast<int16_t>(terms.alpha))),
        keep(_mm256_set1_epi16(static_cast<int16_t>(terms.keep))) {}

  [[gnu::always_inline]] Wide Mix(Wide s, Wide d, Wide half) const {
    const Wide t =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(s, alpha), _mm256_mullo_epi16(d, keep)), half);
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
  }
};

// BlendSpan's loop, in lanes, for any layout. The source's share is made
// from the palette colour in the lanes rather than looked up in BlendTerms'
// tables, one gather a pixel instead of two. Red and blue share a lane as in
// the loop.
struct BlendGroup {
  const uint32_t* colours;
  Weights weights;
  __m128i shiftRed, shiftGreen, shiftBlue;
  Wide maxRed, maxGreen, maxBlue, fill;

  [[gnu::always_inline]] BlendGroup(const BlendTerms& terms, const SpriteScreen& screen)
      : colours(terms.colours),
        weights(terms),
        shiftRed(_mm_cvtsi32_si128(static_cast<int>(screen.shift[0]))),
        shiftGreen(_mm_cvtsi32_si128(static_cast<int>(screen.shift[1]))),
        shiftBlue(_mm_cvtsi32_si128(static_cast<int>(screen.shift[2]))),
        maxRed(_mm256_set1_epi32(static_cast<int>(screen.max[0]))),
        maxGreen(_mm256_set1_epi32(static_cast<int>(screen.max[1]))),
        maxBlue(_mm256_set1_epi32(static_cast<int>(screen.max[2]))),
        fill(_mm256_set1_epi32(static_cast<int>(screen.fill))) {}

  [[gnu::always_inline]] Wide RedBlue(Wide pixels) const {
    return _mm256_or_si256(_mm256_slli_epi32(ChannelOf(pixels, shiftRed, maxRed), 16),
                           ChannelOf(pixels, shiftBlue, maxBlue));
  }

  [[gnu::always_inline]] Wide operator()(Wide s, Wide d) const {
    const Wide rb = weights.Mix(RedBlue(s), RedBlue(d), _mm256_set1_epi32(0x800080));
    const Wide g = weights.Mix(ChannelOf(s, shiftGreen, maxGreen), ChannelOf(d, shiftGreen, maxGreen),
                               _mm256_set1_epi32(0x80));
    const Wide red = _mm256_sll_epi32(_mm256_srli_epi32(rb, 16), shiftRed);
    const Wide blue = _mm256_sll_epi32(_mm256_and_si256(rb, _mm256_set1_epi32(0xFF)), shiftBlue);
    return _mm256_or_si256(_mm256_or_si256(fill, red), _mm256_or_si256(_mm256_sll_epi32(g, shiftGreen), blue));
  }
};

// Where a 16-bit screen keeps its channels, as read from its layout: the
// blended channels go back to their places through a multiplication, one
// step where a shift by a count in a register takes two.
struct ReadPlaces {
  __m128i shift[3];
  Wide max[3];
  Wide place[3];

  [[gnu::always_inline]] explicit ReadPlaces(const SpriteScreen& screen) {
    for (int c = 0; c < 3; ++c) {
      shift[c] = _mm_cvtsi32_si128(static_cast<int>(screen.shift[c]));
      max[c] = _mm256_set1_epi16(static_cast<int16_t>(screen.max[c]));
      place[c] = _mm256_set1_epi16(static_cast<int16_t>(1u << screen.shift[c]));
    }
  }

  template <int c>
  [[gnu::always_inline]] Wide Channel(Wide pixels) const {
    return _mm256_and_si256(_mm256_srl_epi16(pixels, shift[c]), max[c]);
  }
  template <int c>
  [[gnu::always_inline]] Wide Place(Wide channel) const {
    return _mm256_mullo_epi16(channel, place[c]);
  }
};

// The usual 16-bit layouts, blue in the low five bits, known when this is
// compiled: the shifts are immediates, and red, when it ends at the top,
// needs no mask.
template <int kRed, int kGreen, int kGreenWidth>
struct FixedPlaces {
  static constexpr int kShift[3] = {kRed, kGreen, 0};
  static constexpr int kWidth[3] = {5, kGreenWidth, 5};

  static bool Fits(const SpriteScreen& screen) {
    for (int c = 0; c < 3; ++c) {
      if (screen.shift[c] != uint32_t(kShift[c]) || screen.max[c] != (1u << kWidth[c]) - 1) return false;
    }
    return !screen.is32;
  }

  template <int c>
  [[gnu::always_inline]] static Wide Channel(Wide pixels) {
    const Wide field = _mm256_srli_epi16(pixels, kShift[c]);
    if constexpr (kShift[c] + kWidth[c] == 16) return field;
    return _mm256_and_si256(field, _mm256_set1_epi16(static_cast<int16_t>((1 << kWidth[c]) - 1)));
  }
  template <int c>
  [[gnu::always_inline]] static Wide Place(Wide channel) {
    return _mm256_slli_epi16(channel, kShift[c]);
  }
};

using R5G6B5Places = FixedPlaces<11, 5, 6>;
using X1R5G5B5Places = FixedPlaces<10, 5, 5>;

// 16-bit screens, each channel in 16-bit lanes.
template <class Places>
struct BlendWordsGroup {
  const uint32_t* colours;
  Weights weights;
  Places places;

  [[gnu::always_inline]] BlendWordsGroup(const BlendTerms& terms, const Places& places)
      : colours(terms.colours), weights(terms), places(places) {}

  template <int c>
  [[gnu::always_inline]] Wide Blend(Wide s, Wide d) const {
    const Wide half = _mm256_set1_epi16(0x80);
    return places.template Place<c>(
        weights.Mix(places.template Channel<c>(s), places.template Channel<c>(d), half));
  }

  [[gnu::always_inline]] Wide operator()(Wide s, Wide d) const {
    return _mm256_or_si256(_mm256_or_si256(Blend<0>(s, d), Blend<1>(s, d)), Blend<2>(s, d));
  }
};

// 32-bit screens whose channels are whole bytes, in any order: every byte
// is blended in a 16-bit lane, and the bytes outside the channels are then
// set to the screen's fill.
struct BlendBytesGroup {
  const uint32_t* colours;
  Weights weights;
  Wide channels, fill;

  static bool Fits(const SpriteScreen& screen) {
    for (int c = 0; c < 3; ++c) {
      if (screen.loss[c] != 0 || screen.shift[c] % 8 != 0) return false;
    }
    return screen.is32;
  }

  [[gnu::always_inline]] BlendBytesGroup(const BlendTerms& terms, const SpriteScreen& screen)
      : colours(terms.colours),
        weights(terms),
        channels(_mm256_set1_epi32(static_cast<int>(~screen.fill))),
        fill(_mm256_set1_epi32(static_cast<int>(screen.fill))) {}

  [[gnu::always_inline]] Wide operator()(Wide s, Wide d) const {
    const Wide zero = _mm256_setzero_si256(), half = _mm256_set1_epi16(0x80);
    const Wide low = weights.Mix(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), half);
    const Wide high = weights.Mix(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), half);
    return _mm256_or_si256(_mm256_and_si256(_mm256_packus_epi16(low, high), channels), fill);
  }
};

// Calls draw(group) with the group that draws the span's pixels.
template <class Pixel, class Draw>
[[gnu::always_inline]] inline void WithGroup(const CopySpan<Pixel>& span, Draw&& draw) {
  draw(CopyGroup{span.colours});
}

template <class Draw>
[[gnu::always_inline]] inline void WithGroup(const BlendSpan<uint16_t>& span, Draw&& draw) {
  if (R5G6B5Places::Fits(*span.screen)) {
    draw(BlendWordsGroup(*span.terms, R5G6B5Places{}));
  } else if (X1R5G5B5Places::Fits(*span.screen)) {
    draw(BlendWordsGroup(*span.terms, X1R5G5B5Places{}));
  } else {
    draw(BlendWordsGroup(*span.terms, ReadPlaces(*span.screen)));
  }
}

// Both 32-bit blend spans: x8r8g8b8 is a layout of whole-byte channels.
template <class Span, class Draw>
[[gnu::always_inline]] inline void WithBlend32Group(const Span& span, Draw&& draw) {
  if (BlendBytesGroup::Fits(*span.screen)) {
    draw(BlendBytesGroup(*span.terms, *span.screen));
  } else {
    draw(BlendGroup(*span.terms, *span.screen));
  }
}

template <class Draw>
[[gnu::always_inline]] inline void WithGroup(const BlendSpan<uint32_t>& span, Draw&& draw) {
  WithBlend32Group(span, draw);
}

template <class Draw>
[[gnu::always_inline]] inline void WithGroup(const X8R8G8B8BlendSpan& span, Draw&& draw) {
  WithBlend32Group(span, draw);
}

}  // namespace

}  // namespace plat
