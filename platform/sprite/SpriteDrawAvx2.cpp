// The sprite spans in AVX2, a whole piece a call. The file is built for AVX2
// as a whole (its own -mavx2, platform/sprite/CMakeLists.txt: a target
// pragma is GCC's alone, and clang ignores it), so that the run walk of
// SpriteDraw.h and the groups are compiled together and each row's runs
// follow each other in one loop. Everything here is therefore either of
// internal linkage or named for AVX2 alone: an inline function of external
// linkage built here could be the copy the linker keeps for the whole
// program. Callers check HasAvx2().

#include <cstring>
#include <type_traits>

#include "platform/sprite/SpriteBlendGroups.h"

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

// The piece's spans, each drawn by the group that draws the span's pixels.
template <class Span>
void DrawGroups(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y, const SpriteRect& clip,
                const Span& span) {
  WithGroup<LaneOps<256>>(span, [&](const auto& group) {
    using Pixel = std::remove_pointer_t<decltype(span.pixels)>;
    ForEachOpaqueSpan(block, piece, x, y, IdentityMap{}, clip,
                      GroupSpan<Pixel, std::decay_t<decltype(group)>>{span.pixels, span.pitch, group});
  });
}

}  // namespace

template <typename Span>
void DrawPieceAvx2(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y,
                   const SpriteRect& clip, const Span& span) {
  DrawGroups(block, piece, x, y, clip, span);
}

template void DrawPieceAvx2(const CSpriteBlock&, const SpritePiece&, int64_t, int64_t, const SpriteRect&,
                           const CopySpan<uint16_t>&);
template void DrawPieceAvx2(const CSpriteBlock&, const SpritePiece&, int64_t, int64_t, const SpriteRect&,
                           const CopySpan<uint32_t>&);
template void DrawPieceAvx2(const CSpriteBlock&, const SpritePiece&, int64_t, int64_t, const SpriteRect&,
                           const BlendSpan<uint16_t>&);
template void DrawPieceAvx2(const CSpriteBlock&, const SpritePiece&, int64_t, int64_t, const SpriteRect&,
                           const BlendSpan<uint32_t>&);
template void DrawPieceAvx2(const CSpriteBlock&, const SpritePiece&, int64_t, int64_t, const SpriteRect&,
                           const X8R8G8B8BlendSpan&);

}  // namespace plat
