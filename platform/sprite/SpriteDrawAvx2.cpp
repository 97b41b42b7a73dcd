// The sprite spans in AVX2, a whole piece a call. The file is built for AVX2
// as a whole (its own -mavx2, platform/sprite/CMakeLists.txt: a target
// pragma is GCC's alone, and clang ignores it), so that the run walk of
// SpriteDraw.h and the groups are compiled together and each row's runs
// follow each other in one loop. Everything here is therefore either of
// internal linkage or named for AVX2 alone: an inline function of external
// linkage built here could be the copy the linker keeps for the whole
// program. Callers check HasAvx2().

#include <immintrin.h>

#include <cstring>

#include "platform/sprite/SpriteDraw.h"

namespace plat {

namespace {

using Wide = __m256i;

// Eight palette indices, one a lane.
[[gnu::always_inline]] inline Wide LoadIndices(const uint8_t* indices) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices)));
}

[[gnu::always_inline]] inline Wide LookUp(const uint32_t* table, Wide indices) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), indices, 4);
}

// Colours of a 16-bit screen from two sets of eight lanes, one a 16-bit
// lane in order. Such colours lie below 65536, so that the saturating pack
// keeps them whole.
[[gnu::always_inline]] inline Wide PackWords(Wide low, Wide high) {
  return _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), _MM_SHUFFLE(3, 1, 2, 0));
}

// A group of as many pixels as fill the 256 bits.
template <class Pixel>
struct WholeLanes {
  static constexpr int64_t kWidth = 32 / sizeof(Pixel);
  [[gnu::always_inline]] static Wide Load(const Pixel* pixels) {
    return _mm256_loadu_si256(reinterpret_cast<const Wide*>(pixels));
  }
  [[gnu::always_inline]] static void Store(Pixel* pixels, Wide lanes) {
    _mm256_storeu_si256(reinterpret_cast<Wide*>(pixels), lanes);
  }
};

// Eight 32-bit pixels a group, one a lane.
struct EightLanes : WholeLanes<uint32_t> {
  [[gnu::always_inline]] static Wide Colours(const uint32_t* colours, const uint8_t* indices) {
    return LookUp(colours, LoadIndices(indices));
  }
};

// Sixteen 16-bit pixels a group, one a 16-bit lane.
struct SixteenWords : WholeLanes<uint16_t> {
  [[gnu::always_inline]] static Wide Colours(const uint32_t* colours, const uint8_t* indices) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices));
    return PackWords(LookUp(colours, _mm256_cvtepu8_epi32(bytes)),
                     LookUp(colours, _mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8))));
  }
};

// Eight to sixteen 16-bit pixels as one group: the first eight in the low
// half, the last eight in the high half. Where they overlap, both halves
// hold the same pixels and give the same results.
struct SplitWords {
  [[gnu::always_inline]] static Wide Load(const uint16_t* pixels, int64_t count) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(LoadHalf(pixels)), LoadHalf(pixels + count - 8), 1);
  }
  [[gnu::always_inline]] static void Store(uint16_t* pixels, int64_t count, Wide words) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + count - 8), _mm256_extracti128_si256(words, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm256_castsi256_si128(words));
  }
  [[gnu::always_inline]] static Wide Colours(const uint32_t* colours, const uint8_t* indices, int64_t count) {
    return PackWords(LookUp(colours, LoadIndices(indices)), LookUp(colours, LoadIndices(indices + count - 8)));
  }

 private:
  [[gnu::always_inline]] static __m128i LoadHalf(const uint16_t* pixels) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  }
};

// A run of at least a group's width of pixels, a group at a time; the last
// group's width of pixels is always done as the last group, from the
// destination as it was before the run, overlapping the group before it
// where the count is no multiple of the width. Runs are short, so that a
// branch on that would be mispredicted about every other run.
template <class Lanes, class Pixel, class Group>
[[gnu::always_inline]] inline void ForEachGroup(Pixel* out, const uint8_t* indices, int64_t count, const Group& group) {
  const int64_t last = count - Lanes::kWidth;
  const Wide lastBefore = Lanes::Load(out + last);
  for (int64_t i = 0; i < last; i += Lanes::kWidth) {
    Lanes::Store(out + i, group(Lanes::Colours(group.colours, indices + i), Lanes::Load(out + i)));
  }
  Lanes::Store(out + last, group(Lanes::Colours(group.colours, indices + last), lastBefore));
}

// Runs of at least this many pixels are drawn in place: a group of 32-bit
// pixels, or the half of a split group of 16-bit ones.
constexpr int64_t kNarrowRun = 8;

template <class Group>
[[gnu::always_inline]] inline void DrawRun(uint16_t* out, const uint8_t* indices, int64_t count, const Group& group) {
  if (count >= SixteenWords::kWidth) {
    ForEachGroup<SixteenWords>(out, indices, count, group);
  } else {
    const Wide s = SplitWords::Colours(group.colours, indices, count);
    SplitWords::Store(out, count, group(s, SplitWords::Load(out, count)));
  }
}

template <class Group>
[[gnu::always_inline]] inline void DrawRun(uint32_t* out, const uint8_t* indices, int64_t count, const Group& group) {
  ForEachGroup<EightLanes>(out, indices, count, group);
}

// A shorter run: the group works on copies of the run's indices and pixels,
// so that nothing past the run is read or written.
template <class Pixel, class Group>
[[gnu::always_inline]] inline void DrawShortRun(Pixel* out, const uint8_t* indices, int64_t count, const Group& group) {
  uint8_t someIndices[kNarrowRun] = {};
  Pixel some[kNarrowRun] = {};
  std::memcpy(someIndices, indices, static_cast<size_t>(count));
  std::memcpy(some, out, static_cast<size_t>(count) * sizeof(Pixel));
  DrawRun(some, someIndices, kNarrowRun, group);
  std::memcpy(out, some, static_cast<size_t>(count) * sizeof(Pixel));
}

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

// A screen span's pixels a group at a time.
template <class Pixel, class Group>
struct GroupSpan {
  Pixel* pixels;
  int64_t pitch;
  Group group;

  [[gnu::always_inline]] void operator()(int64_t row, int64_t column, const uint8_t* indices, int64_t count) const {
    Pixel* out = pixels + row * pitch + column;
    if (count >= kNarrowRun) {
      DrawRun(out, indices, count, group);
    } else {
      DrawShortRun(out, indices, count, group);
    }
  }
};

template <class Pixel, class Group>
void DrawGroups(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y, const SpriteRect& clip,
                Pixel* pixels, int64_t pitch, const Group& group) {
  ForEachOpaqueSpan(block, piece, x, y, IdentityMap{}, clip, GroupSpan<Pixel, Group>{pixels, pitch, group});
}

// Both 32-bit blend spans: x8r8g8b8 is a layout of whole-byte channels.
void DrawBlend32(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y, const SpriteRect& clip,
                 uint32_t* pixels, int64_t pitch, const BlendTerms& terms, const SpriteScreen& screen) {
  if (BlendBytesGroup::Fits(screen)) {
    DrawGroups(block, piece, x, y, clip, pixels, pitch, BlendBytesGroup(terms, screen));
  } else {
    DrawGroups(block, piece, x, y, clip, pixels, pitch, BlendGroup(terms, screen));
  }
}

}  // namespace

void DrawPieceAvx2(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y,
                   const SpriteRect& clip, const CopySpan<uint16_t>& span) {
  DrawGroups(block, piece, x, y, clip, span.pixels, span.pitch, CopyGroup{span.colours});
}

void DrawPieceAvx2(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y,
                   const SpriteRect& clip, const CopySpan<uint32_t>& span) {
  DrawGroups(block, piece, x, y, clip, span.pixels, span.pitch, CopyGroup{span.colours});
}

void DrawPieceAvx2(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y,
                   const SpriteRect& clip, const BlendSpan<uint16_t>& span) {
  const auto draw = [&](const auto& places) {
    DrawGroups(block, piece, x, y, clip, span.pixels, span.pitch, BlendWordsGroup(*span.terms, places));
  };
  if (R5G6B5Places::Fits(*span.screen)) {
    draw(R5G6B5Places{});
  } else if (X1R5G5B5Places::Fits(*span.screen)) {
    draw(X1R5G5B5Places{});
  } else {
    draw(ReadPlaces(*span.screen));
  }
}

void DrawPieceAvx2(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y,
                   const SpriteRect& clip, const BlendSpan<uint32_t>& span) {
  DrawBlend32(block, piece, x, y, clip, span.pixels, span.pitch, *span.terms, *span.screen);
}

void DrawPieceAvx2(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y,
                   const SpriteRect& clip, const X8R8G8B8BlendSpan& span) {
  DrawBlend32(block, piece, x, y, clip, span.pixels, span.pitch, *span.terms, *span.screen);
}

}  // namespace plat
