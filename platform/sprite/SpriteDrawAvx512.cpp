// The sprite spans with AVX-512 and its byte permutations, a whole piece a
// call. The palette is looked up 64 indices at a time by permuting bytes
// across registers that hold it split into byte planes: where AVX2 fetches
// each colour with a gather, which holds the drawing near one pixel per
// cycle, this takes a few permutations per 64 pixels. The groups of
// SpriteBlendGroups.h then draw the colours 512 bits at a time, so that the
// pixels stay bit for bit those of the other routines. Masked loads and
// stores cut each step to its run: nothing before or after a run is read or
// written, whatever its length.
//
// Built for AVX-512 as a whole (platform/sprite/CMakeLists.txt), for the
// reasons SpriteDrawAvx2.cpp gives; callers check HasAvx512Vbmi().

// GCC 12's AVX-512 headers start casts, extracts and permutations from an
// undefined register, which the uninitialised-use warnings report at every
// use.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#include <immintrin.h>

#include <type_traits>

#include "platform/sprite/SpriteBlendGroups.h"

namespace plat {

namespace {

using Step = __m512i;

// Indices looked up a step.
constexpr int64_t kStep = 64;

// The palette split into byte planes, plane p holding byte p of every
// colour in four registers. Only the first kLookedUp planes are looked up:
// a 16-bit screen's colours have two bytes, and on the usual 32-bit screens
// all colours share their top byte, which then needs neither registers nor
// permutations.
template <int kLookedUp>
struct PalettePlanes {
  Step table[kLookedUp][4];
  Step top;

  [[gnu::always_inline]] explicit PalettePlanes(const uint32_t* colours)
      : top(_mm512_set1_epi8(static_cast<char>(colours[0] >> 24))) {
    alignas(64) uint8_t planes[kLookedUp][256];
    for (int part = 0; part < 16; ++part) {
      const Step sixteen = _mm512_loadu_si512(colours + 16 * part);
      for (int p = 0; p < kLookedUp; ++p) {
        _mm_store_si128(reinterpret_cast<__m128i*>(&planes[p][16 * part]),
                        _mm512_cvtepi32_epi8(_mm512_srli_epi32(sixteen, 8 * p)));
      }
    }
    for (int p = 0; p < kLookedUp; ++p) {
      for (int q = 0; q < 4; ++q) table[p][q] = _mm512_load_si512(&planes[p][64 * q]);
    }
  }

  // Byte p of the colour of each index: the low seven bits pick one of the
  // 128 bytes of each half of the plane, the top bit the half.
  [[gnu::always_inline]] Step Plane(int p, Step indices, __mmask64 upper) const {
    if (p >= kLookedUp) return top;
    const Step low = _mm512_permutex2var_epi8(table[p][0], indices, table[p][1]);
    const Step high = _mm512_permutex2var_epi8(table[p][2], indices, table[p][3]);
    return _mm512_mask_blend_epi8(upper, low, high);
  }
};

// True when all 256 colours have the same top byte.
bool ShareTopByte(const uint32_t* colours) {
  uint32_t differ = 0;
  for (int i = 1; i < 256; ++i) differ |= (colours[i] ^ colours[0]) >> 24;
  return differ == 0;
}

// The colours of a step's 64 indices as the groups take them, and the masked
// moves of a group's pixels. The planes are interleaved within each 128-bit
// lane, so that the indices are first moved to where the interleaving brings
// their colours back into order.
template <class Pixel, int kLookedUp>
struct StepColours;

// Thirty-two 16-bit pixels a group.
template <>
struct StepColours<uint16_t, 2> {
  using Pixel = uint16_t;
  using Planes = PalettePlanes<2>;
  using Mask = __mmask32;
  static constexpr int kGroups = 2;
  static constexpr int64_t kWidth = 32;

  [[gnu::always_inline]] static void Make(const Planes& planes, Step indices, Step* groups) {
    indices = _mm512_permutexvar_epi64(_mm512_set_epi64(7, 3, 6, 2, 5, 1, 4, 0), indices);
    const __mmask64 upper = _mm512_movepi8_mask(indices);
    const Step low = planes.Plane(0, indices, upper), high = planes.Plane(1, indices, upper);
    groups[0] = _mm512_unpacklo_epi8(low, high);
    groups[1] = _mm512_unpackhi_epi8(low, high);
  }
  [[gnu::always_inline]] static Step Load(Mask mask, const uint16_t* pixels) {
    return _mm512_maskz_loadu_epi16(mask, pixels);
  }
  [[gnu::always_inline]] static void Store(uint16_t* pixels, Mask mask, Step lanes) {
    _mm512_mask_storeu_epi16(pixels, mask, lanes);
  }
};

// Sixteen 32-bit pixels a group.
template <int kLookedUp>
struct StepColours<uint32_t, kLookedUp> {
  using Pixel = uint32_t;
  using Planes = PalettePlanes<kLookedUp>;
  using Mask = __mmask16;
  static constexpr int kGroups = 4;
  static constexpr int64_t kWidth = 16;

  [[gnu::always_inline]] static void Make(const Planes& planes, Step indices, Step* groups) {
    indices = _mm512_permutexvar_epi32(_mm512_set_epi32(15, 11, 7, 3, 14, 10, 6, 2, 13, 9, 5, 1, 12, 8, 4, 0), indices);
    const __mmask64 upper = _mm512_movepi8_mask(indices);
    Step bytes[4];
    for (int p = 0; p < 4; ++p) bytes[p] = planes.Plane(p, indices, upper);
    const Step low01 = _mm512_unpacklo_epi8(bytes[0], bytes[1]), high01 = _mm512_unpackhi_epi8(bytes[0], bytes[1]);
    const Step low23 = _mm512_unpacklo_epi8(bytes[2], bytes[3]), high23 = _mm512_unpackhi_epi8(bytes[2], bytes[3]);
    groups[0] = _mm512_unpacklo_epi16(low01, low23);
    groups[1] = _mm512_unpackhi_epi16(low01, low23);
    groups[2] = _mm512_unpacklo_epi16(high01, high23);
    groups[3] = _mm512_unpackhi_epi16(high01, high23);
  }
  [[gnu::always_inline]] static Step Load(Mask mask, const uint32_t* pixels) {
    return _mm512_maskz_loadu_epi32(mask, pixels);
  }
  [[gnu::always_inline]] static void Store(uint32_t* pixels, Mask mask, Step lanes) {
    _mm512_mask_storeu_epi32(pixels, mask, lanes);
  }
};

// A screen span's pixels a step at a time, each step's groups cut to the run.
template <class Colours, class Group>
struct StepSpan {
  using Pixel = typename Colours::Pixel;
  Pixel* pixels;
  int64_t pitch;
  Group group;
  typename Colours::Planes planes;

  [[gnu::always_inline]] void operator()(int64_t row, int64_t column, const uint8_t* indices, int64_t count) const {
    Pixel* out = pixels + row * pitch + column;
    for (int64_t done = 0; done < count; done += kStep) {
      const int64_t left = count - done;
      const uint64_t mask = left >= kStep ? ~uint64_t{0} : (uint64_t{1} << left) - 1;
      Step colours[Colours::kGroups];
      Colours::Make(planes, _mm512_maskz_loadu_epi8(mask, indices + done), colours);
      for (int g = 0; g < Colours::kGroups && g * Colours::kWidth < left; ++g) {
        const auto lanes = static_cast<typename Colours::Mask>(mask >> (g * Colours::kWidth));
        Pixel* at = out + done + g * Colours::kWidth;
        Colours::Store(at, lanes, group(colours[g], Colours::Load(lanes, at)));
      }
    }
  }
};

template <class Colours, class Group>
void WalkSteps(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y, const SpriteRect& clip,
               typename Colours::Pixel* pixels, int64_t pitch, const Group& group) {
  const StepSpan<Colours, Group> steps{pixels, pitch, group, typename Colours::Planes(group.colours)};
  ForEachOpaqueSpan(block, piece, x, y, IdentityMap{}, clip, steps);
}

// The piece's spans, each drawn by the group that draws the span's pixels.
template <class Span>
void DrawSteps(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y, const SpriteRect& clip,
               const Span& span) {
  WithGroup<LaneOps<512>>(span, [&](const auto& group) {
    if constexpr (sizeof(*span.pixels) == 2) {
      WalkSteps<StepColours<uint16_t, 2>>(block, piece, x, y, clip, span.pixels, span.pitch, group);
    } else if (ShareTopByte(group.colours)) {
      WalkSteps<StepColours<uint32_t, 3>>(block, piece, x, y, clip, span.pixels, span.pitch, group);
    } else {
      WalkSteps<StepColours<uint32_t, 4>>(block, piece, x, y, clip, span.pixels, span.pitch, group);
    }
  });
}

}  // namespace

template <typename Span>
void DrawPieceAvx512(const CSpriteBlock& block, const SpritePiece& piece, int64_t x, int64_t y,
                     const SpriteRect& clip, const Span& span) {
  DrawSteps(block, piece, x, y, clip, span);
}

template void DrawPieceAvx512(const CSpriteBlock&, const SpritePiece&, int64_t, int64_t, const SpriteRect&,
                             const CopySpan<uint16_t>&);
template void DrawPieceAvx512(const CSpriteBlock&, const SpritePiece&, int64_t, int64_t, const SpriteRect&,
                             const CopySpan<uint32_t>&);
template void DrawPieceAvx512(const CSpriteBlock&, const SpritePiece&, int64_t, int64_t, const SpriteRect&,
                             const BlendSpan<uint16_t>&);
template void DrawPieceAvx512(const CSpriteBlock&, const SpritePiece&, int64_t, int64_t, const SpriteRect&,
                             const BlendSpan<uint32_t>&);
template void DrawPieceAvx512(const CSpriteBlock&, const SpritePiece&, int64_t, int64_t, const SpriteRect&,
                             const X8R8G8B8BlendSpan&);

}  // namespace plat
