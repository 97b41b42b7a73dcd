#pragma once

// The groups that turn a run's palette colours and the destination pixels
// under them into the pixels drawn, a register at a time, shared by the
// sprite files built for AVX2 (256-bit registers) and for AVX-512 (512-bit
// ones). Include it only from such a file.
// Everything here is of internal linkage on purpose: an inline function of
// external linkage compiled with one file's instruction set could be the
// copy the linker keeps for the other file.

#include <immintrin.h>

#include "platform/sprite/SpriteDraw.h"

namespace plat {

namespace {

// The lane operations the groups are written in, for registers of 256 bits
// and, in the files built for AVX-512, of 512 bits.
template <int kBits>
struct LaneOps;

template <>
struct LaneOps<256> {
  using W = __m256i;
  [[gnu::always_inline]] static W Set16(int value) { return _mm256_set1_epi16(static_cast<int16_t>(value)); }
  [[gnu::always_inline]] static W Set32(int value) { return _mm256_set1_epi32(value); }
  [[gnu::always_inline]] static W Zero() { return _mm256_setzero_si256(); }
  [[gnu::always_inline]] static W And(W a, W b) { return _mm256_and_si256(a, b); }
  [[gnu::always_inline]] static W Or(W a, W b) { return _mm256_or_si256(a, b); }
  [[gnu::always_inline]] static W Add16(W a, W b) { return _mm256_add_epi16(a, b); }
  [[gnu::always_inline]] static W Multiply16(W a, W b) { return _mm256_mullo_epi16(a, b); }
  [[gnu::always_inline]] static W MultiplyHigh16(W a, W b) { return _mm256_mulhi_epu16(a, b); }
  [[gnu::always_inline]] static W Right16(W a, __m128i n) { return _mm256_srl_epi16(a, n); }
  [[gnu::always_inline]] static W Right32(W a, __m128i n) { return _mm256_srl_epi32(a, n); }
  [[gnu::always_inline]] static W Left32(W a, __m128i n) { return _mm256_sll_epi32(a, n); }
  template <int n>
  [[gnu::always_inline]] static W Right16(W a) { return _mm256_srli_epi16(a, n); }
  template <int n>
  [[gnu::always_inline]] static W Left16(W a) { return _mm256_slli_epi16(a, n); }
  template <int n>
  [[gnu::always_inline]] static W Right32(W a) { return _mm256_srli_epi32(a, n); }
  template <int n>
  [[gnu::always_inline]] static W Left32(W a) { return _mm256_slli_epi32(a, n); }
  [[gnu::always_inline]] static W UnpackLow8(W a, W b) { return _mm256_unpacklo_epi8(a, b); }
  [[gnu::always_inline]] static W UnpackHigh8(W a, W b) { return _mm256_unpackhi_epi8(a, b); }
  [[gnu::always_inline]] static W Pack16(W a, W b) { return _mm256_packus_epi16(a, b); }
};

#if defined(__AVX512BW__)
template <>
struct LaneOps<512> {
  using W = __m512i;
  [[gnu::always_inline]] static W Set16(int value) { return _mm512_set1_epi16(static_cast<int16_t>(value)); }
  [[gnu::always_inline]] static W Set32(int value) { return _mm512_set1_epi32(value); }
  [[gnu::always_inline]] static W Zero() { return _mm512_setzero_si512(); }
  [[gnu::always_inline]] static W And(W a, W b) { return _mm512_and_si512(a, b); }
  [[gnu::always_inline]] static W Or(W a, W b) { return _mm512_or_si512(a, b); }
  [[gnu::always_inline]] static W Add16(W a, W b) { return _mm512_add_epi16(a, b); }
  [[gnu::always_inline]] static W Multiply16(W a, W b) { return _mm512_mullo_epi16(a, b); }
  [[gnu::always_inline]] static W MultiplyHigh16(W a, W b) { return _mm512_mulhi_epu16(a, b); }
  [[gnu::always_inline]] static W Right16(W a, __m128i n) { return _mm512_srl_epi16(a, n); }
  [[gnu::always_inline]] static W Right32(W a, __m128i n) { return _mm512_srl_epi32(a, n); }
  [[gnu::always_inline]] static W Left32(W a, __m128i n) { return _mm512_sll_epi32(a, n); }
  template <int n>
  [[gnu::always_inline]] static W Right16(W a) { return _mm512_srli_epi16(a, n); }
  template <int n>
  [[gnu::always_inline]] static W Left16(W a) { return _mm512_slli_epi16(a, n); }
  template <int n>
  [[gnu::always_inline]] static W Right32(W a) { return _mm512_srli_epi32(a, n); }
  template <int n>
  [[gnu::always_inline]] static W Left32(W a) { return _mm512_slli_epi32(a, n); }
  [[gnu::always_inline]] static W UnpackLow8(W a, W b) { return _mm512_unpacklo_epi8(a, b); }
  [[gnu::always_inline]] static W UnpackHigh8(W a, W b) { return _mm512_unpackhi_epi8(a, b); }
  [[gnu::always_inline]] static W Pack16(W a, W b) { return _mm512_packus_epi16(a, b); }
};
#endif

// Each group below turns the palette colours `s` and the destination
// pixels `d` of its lanes into the pixels drawn, with the lane operations L.
template <class L>
struct CopyGroup {
  using W = typename L::W;
  const uint32_t* colours;
  [[gnu::always_inline]] W operator()(W s, W) const { return s; }
};

// A channel of each lane at the bottom of the lane.
template <class L>
[[gnu::always_inline]] inline typename L::W ChannelOf(typename L::W pixels, __m128i shift, typename L::W max) {
  return L::And(L::Right32(pixels, shift), max);
}

// The blend of each 16-bit lane's source and destination values:
// t = s a + d (255 - a) + 128, then (t + (t >> 8)) >> 8, which for t below
// 65536 is the high half of t * 257. BlendTerms' sums,
// which stay below 65536 for channels of up to 8 bits, so that they are made
// in 16-bit lanes; lanes whose s and d are both 0 give 0.
template <class L>
struct Weights {
  using W = typename L::W;
  W alpha, keep;

  [[gnu::always_inline]] explicit Weights(const BlendTerms& terms)
      : alpha(L::Set16(static_cast<int>(terms.alpha))), keep(L::Set16(static_cast<int>(terms.keep))) {}

  [[gnu::always_inline]] W Mix(W s, W d, W half) const {
    const W t = L::Add16(L::Add16(L::Multiply16(s, alpha), L::Multiply16(d, keep)), half);
    return L::MultiplyHigh16(t, L::Set16(257));
  }
};

// BlendSpan's loop, in lanes, for any layout. The source's share is made
// from the palette colour in the lanes rather than looked up in BlendTerms'
// tables, one gather a pixel instead of two. Red and blue share a lane as in
// the loop.
template <class L>
struct BlendGroup {
  using W = typename L::W;
  const uint32_t* colours;
  Weights<L> weights;
  __m128i shiftRed, shiftGreen, shiftBlue;
  W maxRed, maxGreen, maxBlue, fill;

  [[gnu::always_inline]] BlendGroup(const BlendTerms& terms, const SpriteScreen& screen)
      : colours(terms.colours),
        weights(terms),
        shiftRed(_mm_cvtsi32_si128(static_cast<int>(screen.shift[0]))),
        shiftGreen(_mm_cvtsi32_si128(static_cast<int>(screen.shift[1]))),
        shiftBlue(_mm_cvtsi32_si128(static_cast<int>(screen.shift[2]))),
        maxRed(L::Set32(static_cast<int>(screen.max[0]))),
        maxGreen(L::Set32(static_cast<int>(screen.max[1]))),
        maxBlue(L::Set32(static_cast<int>(screen.max[2]))),
        fill(L::Set32(static_cast<int>(screen.fill))) {}

  [[gnu::always_inline]] W RedBlue(W pixels) const {
    return L::Or(L::template Left32<16>(ChannelOf<L>(pixels, shiftRed, maxRed)), ChannelOf<L>(pixels, shiftBlue, maxBlue));
  }

  [[gnu::always_inline]] W operator()(W s, W d) const {
    const W rb = weights.Mix(RedBlue(s), RedBlue(d), L::Set32(0x800080));
    const W g = weights.Mix(ChannelOf<L>(s, shiftGreen, maxGreen), ChannelOf<L>(d, shiftGreen, maxGreen), L::Set32(0x80));
    const W red = L::Left32(L::template Right32<16>(rb), shiftRed);
    const W blue = L::Left32(L::And(rb, L::Set32(0xFF)), shiftBlue);
    return L::Or(L::Or(fill, red), L::Or(L::Left32(g, shiftGreen), blue));
  }
};

// Where a 16-bit screen keeps its channels, as read from its layout: the
// blended channels go back to their places through a multiplication, one
// step where a shift by a count in a register takes two.
template <class L>
struct ReadPlaces {
  using W = typename L::W;
  __m128i shift[3];
  W max[3];
  W place[3];

  [[gnu::always_inline]] explicit ReadPlaces(const SpriteScreen& screen) {
    for (int c = 0; c < 3; ++c) {
      shift[c] = _mm_cvtsi32_si128(static_cast<int>(screen.shift[c]));
      max[c] = L::Set16(static_cast<int>(screen.max[c]));
      place[c] = L::Set16(static_cast<int>(1u << screen.shift[c]));
    }
  }

  template <int c>
  [[gnu::always_inline]] W Channel(W pixels) const {
    return L::And(L::Right16(pixels, shift[c]), max[c]);
  }
  template <int c>
  [[gnu::always_inline]] W Place(W channel) const {
    return L::Multiply16(channel, place[c]);
  }
};

// The usual 16-bit layouts, blue in the low five bits, known when this is
// compiled: the shifts are immediates, and red, when it ends at the top,
// needs no mask.
template <class L, int kRed, int kGreen, int kGreenWidth>
struct FixedPlaces {
  using W = typename L::W;
  static constexpr int kShift[3] = {kRed, kGreen, 0};
  static constexpr int kWidth[3] = {5, kGreenWidth, 5};

  static bool Fits(const SpriteScreen& screen) {
    for (int c = 0; c < 3; ++c) {
      if (screen.shift[c] != uint32_t(kShift[c]) || screen.max[c] != (1u << kWidth[c]) - 1) return false;
    }
    return !screen.is32;
  }

  template <int c>
  [[gnu::always_inline]] static W Channel(W pixels) {
    const W field = L::template Right16<kShift[c]>(pixels);
    if constexpr (kShift[c] + kWidth[c] == 16) return field;
    return L::And(field, L::Set16((1 << kWidth[c]) - 1));
  }
  template <int c>
  [[gnu::always_inline]] static W Place(W channel) {
    return L::template Left16<kShift[c]>(channel);
  }
};

template <class L>
using R5G6B5Places = FixedPlaces<L, 11, 5, 6>;
template <class L>
using X1R5G5B5Places = FixedPlaces<L, 10, 5, 5>;

// 16-bit screens, each channel in 16-bit lanes.
template <class L, class Places>
struct BlendWordsGroup {
  using W = typename L::W;
  const uint32_t* colours;
  Weights<L> weights;
  Places places;

  [[gnu::always_inline]] BlendWordsGroup(const BlendTerms& terms, const Places& places)
      : colours(terms.colours), weights(terms), places(places) {}

  template <int c>
  [[gnu::always_inline]] W Blend(W s, W d) const {
    return places.template Place<c>(
        weights.Mix(places.template Channel<c>(s), places.template Channel<c>(d), L::Set16(0x80)));
  }

  [[gnu::always_inline]] W operator()(W s, W d) const {
    return L::Or(L::Or(Blend<0>(s, d), Blend<1>(s, d)), Blend<2>(s, d));
  }
};

// 32-bit screens whose channels are whole bytes, in any order: every byte
// is blended in a 16-bit lane, and the bytes outside the channels are then
// set to the screen's fill.
template <class L>
struct BlendBytesGroup {
  using W = typename L::W;
  const uint32_t* colours;
  Weights<L> weights;
  W channels, fill;

  [[gnu::always_inline]] BlendBytesGroup(const BlendTerms& terms, const SpriteScreen& screen)
      : colours(terms.colours),
        weights(terms),
        channels(L::Set32(static_cast<int>(~screen.fill))),
        fill(L::Set32(static_cast<int>(screen.fill))) {}

  [[gnu::always_inline]] W operator()(W s, W d) const {
    const W zero = L::Zero(), half = L::Set16(0x80);
    const W low = weights.Mix(L::UnpackLow8(s, zero), L::UnpackLow8(d, zero), half);
    const W high = weights.Mix(L::UnpackHigh8(s, zero), L::UnpackHigh8(d, zero), half);
    return L::Or(L::And(L::Pack16(low, high), channels), fill);
  }
};

inline bool HasWholeByteChannels(const SpriteScreen& screen) {
  for (int c = 0; c < 3; ++c) {
    if (screen.loss[c] != 0 || screen.shift[c] % 8 != 0) return false;
  }
  return screen.is32;
}

// Calls draw(group) with the group that draws the span's pixels with the
// lane operations L.
template <class L, class Pixel, class Draw>
[[gnu::always_inline]] inline void WithGroup(const CopySpan<Pixel>& span, Draw&& draw) {
  draw(CopyGroup<L>{span.colours});
}

template <class L, class Draw>
[[gnu::always_inline]] inline void WithGroup(const BlendSpan<uint16_t>& span, Draw&& draw) {
  if (R5G6B5Places<L>::Fits(*span.screen)) {
    draw(BlendWordsGroup<L, R5G6B5Places<L>>(*span.terms, {}));
  } else if (X1R5G5B5Places<L>::Fits(*span.screen)) {
    draw(BlendWordsGroup<L, X1R5G5B5Places<L>>(*span.terms, {}));
  } else {
    draw(BlendWordsGroup<L, ReadPlaces<L>>(*span.terms, ReadPlaces<L>(*span.screen)));
  }
}

// Both 32-bit blend spans: x8r8g8b8 is a layout of whole-byte channels.
template <class L, class Span, class Draw>
[[gnu::always_inline]] inline void WithBlend32Group(const Span& span, Draw&& draw) {
  if (HasWholeByteChannels(*span.screen)) {
    draw(BlendBytesGroup<L>(*span.terms, *span.screen));
  } else {
    draw(BlendGroup<L>(*span.terms, *span.screen));
  }
}

template <class L, class Draw>
[[gnu::always_inline]] inline void WithGroup(const BlendSpan<uint32_t>& span, Draw&& draw) {
  WithBlend32Group<L>(span, draw);
}

template <class L, class Draw>
[[gnu::always_inline]] inline void WithGroup(const X8R8G8B8BlendSpan& span, Draw&& draw) {
  WithBlend32Group<L>(span, draw);
}

}  // namespace

}  // namespace plat
