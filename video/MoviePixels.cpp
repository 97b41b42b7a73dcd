#include "video/MoviePixels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/system/CpuFeatures.h"

namespace {

using Components = std::array<int, 4>;  // B, G, R, A (or the three fields of a 16-bit pixel)

uint16_t Load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Pixel formats as the scalers and converters see them: a component view
// for reading and writing.
struct Field555 {
  static constexpr int kBytes = 2;
  static Components Read(const uint8_t* p) {
    const int v = Load16(p);
    return {v & 31, v >> 5 & 31, v >> 10 & 31, 0};
  }
  static void Write(uint8_t* p, const Components& c) { Store16(p, static_cast<uint16_t>(c[2] << 10 | c[1] << 5 | c[0])); }
};

struct Field565 {
  static constexpr int kBytes = 2;
  static Components Read(const uint8_t* p) {
    const int v = Load16(p);
    return {v & 31, v >> 5 & 63, v >> 11 & 31, 0};
  }
  static void Write(uint8_t* p, const Components& c) { Store16(p, static_cast<uint16_t>(c[2] << 11 | c[1] << 5 | c[0])); }
};

struct Argb32 {
  static constexpr int kBytes = 4;
  // B, G and R in the low three bytes of a word (one load, no byte shuffles).
  static uint32_t Bgr(const uint8_t* p) { return Load32(p); }
  static void Group(const uint8_t* p, uint32_t out[4]) {
    for (int k = 0; k < 4; ++k) out[k] = Load32(p + 4 * k);
  }
};

struct Rgb24 {
  static constexpr int kBytes = 3;
  static uint32_t Bgr(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
  // Four pixels (12 bytes) read as three words: B, G, R of each in the low
  // three bytes of its own word, the top byte clear.
  static void Group(const uint8_t* p, uint32_t out[4]) {
    const uint32_t a = Load32(p), b = Load32(p + 4), c = Load32(p + 8);
    out[0] = a & 0xFFFFFF;
    out[1] = (a >> 24 | b << 8) & 0xFFFFFF;
    out[2] = (b >> 16 | c << 16) & 0xFFFFFF;
    out[3] = c >> 8;
  }
};

// Rows of a destination that may run bottom-up: a negative pitch starts at
// row (rows - 1) and walks up.
uint8_t* DestinationRow(void* destination, int row, int rows, int pitch, int bytes) {
  const int64_t step = int64_t(pitch < 0 ? -pitch : pitch) * bytes;
  const int64_t index = pitch < 0 ? rows - 1 - row : row;
  return static_cast<uint8_t*>(destination) + index * step;
}

int RowSkip(int width, int pitch, int bytes) { return pitch < 0 ? (-pitch + width) * bytes : (pitch - width) * bytes; }

// {B, G, R} offsets of the 4 x 4 ordered dither.
constexpr uint8_t kDither[4][4][3] = {
    {{2, 2, 5}, {4, 6, 3}, {7, 4, 7}, {1, 2, 1}},
    {{7, 6, 3}, {2, 2, 5}, {1, 2, 1}, {4, 6, 4}},
    {{7, 3, 7}, {0, 5, 0}, {5, 1, 2}, {3, 4, 6}},
    {{0, 5, 0}, {6, 3, 6}, {3, 7, 4}, {5, 1, 2}},
};

// The field bits of every component value once dithered, per table row,
// column and component (B, G, R): each component saturates up by its offset,
// then down by 3, before it is cut to its field. A pixel is three look-ups.
template <bool k565>
struct DitherTables {
  uint16_t bits[4][4][3][256];
  constexpr DitherTables() : bits() {
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) {
        for (int c = 0; c < 3; ++c) {
          for (int v = 0; v < 256; ++v) {
            const int d = std::max(std::min(v + kDither[row][column][c], 255) - 3, 0);
            const int field = c == 1 && k565 ? d >> 2 : d >> 3;
            bits[row][column][c][v] = static_cast<uint16_t>(field << (c == 0 ? 0 : c == 1 ? 5 : k565 ? 11 : 10));
          }
        }
      }
    }
  }
};

template <bool k565>
constexpr DitherTables<k565> kDitherTables{};

#if defined(__SSE2__)
// Eight 32-bit pixels a step, as the tables would give them: each byte
// saturates up by its column's offset and down by 3, then is cut to its
// field. Returns the pixels done, a multiple of eight.
template <bool k565>
int DitherEightsSse2(const uint8_t* src, uint8_t* dst, int width, const uint8_t (&offsets)[4][3]) {
  alignas(16) uint8_t bytes[16] = {};
  for (int k = 0; k < 4; ++k) std::memcpy(bytes + 4 * k, offsets[k], 3);
  const __m128i offset = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i three = _mm_set1_epi8(3);
  const auto fields = [&](const uint8_t* p) {
    const __m128i d = _mm_subs_epu8(_mm_adds_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), offset), three);
    const __m128i blue = _mm_and_si128(_mm_srli_epi32(d, 3), _mm_set1_epi32(0x1F));
    const __m128i green = k565 ? _mm_and_si128(_mm_srli_epi32(d, 5), _mm_set1_epi32(0x3F << 5))
                               : _mm_and_si128(_mm_srli_epi32(d, 6), _mm_set1_epi32(0x1F << 5));
    const __m128i red = k565 ? _mm_and_si128(_mm_srli_epi32(d, 8), _mm_set1_epi32(0x1F << 11))
                             : _mm_and_si128(_mm_srli_epi32(d, 9), _mm_set1_epi32(0x1F << 10));
    // Sign-extended from 16 bits, so that the signed pack keeps every bit.
    return _mm_srai_epi32(_mm_slli_epi32(_mm_or_si128(_mm_or_si128(blue, green), red), 16), 16);
  };
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 2 * x), _mm_packs_epi32(fields(src + 4 * x), fields(src + 4 * x + 16)));
  }
  return x;
}
#endif

// The table row of an output row is (rows still to write) & 3, so the pattern
// runs down the table backwards. Pixels go in groups of 4, one per column of
// the table, read as whole words.
template <class In, bool k565>
void DitherRows(const void* source, void* destination, int width, int rows, int pitch) {
  if (width <= 0) return;
  const uint8_t* src = static_cast<const uint8_t*>(source);
  for (int row = 0; row < rows; ++row) {
    uint8_t* dst = static_cast<uint8_t*>(destination) + int64_t(row) * pitch * 2;
    const uint16_t(*tables)[3][256] = kDitherTables<k565>.bits[(rows - row) & 3];
    const auto pixel = [&](uint32_t bgr, int column) {
      const uint16_t(*t)[256] = tables[column];
      return static_cast<uint16_t>(t[0][bgr & 255] | t[1][bgr >> 8 & 255] | t[2][bgr >> 16 & 255]);
    };
    int x = 0;
#if defined(__SSE2__)
    if constexpr (std::is_same_v<In, Argb32>) {
      x = DitherEightsSse2<k565>(src, dst, width, kDither[(rows - row) & 3]);
      src += x * In::kBytes;
    }
#endif
    for (; x + 4 <= width; x += 4, src += 4 * In::kBytes) {
      uint32_t words[4];
      In::Group(src, words);
      for (int k = 0; k < 4; ++k) Store16(dst + (x + k) * 2, pixel(words[k], k));
    }
    for (; x < width; ++x, src += In::kBytes) Store16(dst + x * 2, pixel(In::Bgr(src), x & 3));
  }
}

// One output of a scaler: (a x s[ia] + b x s[ib]) >> shift.
struct Tap {
  int ia, a, ib, b;
};

struct Ratio {
  int in, out, shift;
  std::array<Tap, 8> taps;
};

constexpr Ratio k4to5 = {4, 5, 2, {{{0, 4, 0, 0}, {0, 1, 1, 3}, {1, 2, 2, 2}, {2, 3, 3, 1}, {3, 4, 3, 0}}}};
constexpr Ratio k5to8 = {
    5, 8, 3, {{{0, 8, 0, 0}, {0, 5, 1, 3}, {1, 8, 1, 0}, {1, 1, 2, 7}, {2, 7, 3, 1}, {3, 8, 3, 0}, {3, 3, 4, 5}, {4, 8, 4, 0}}}};
// The 32-bit 5:8 scaler weighs its fourth output 2:6 instead of 1:7.
constexpr Ratio k5to8Argb = {
    5, 8, 3, {{{0, 8, 0, 0}, {0, 5, 1, 3}, {1, 8, 1, 0}, {1, 2, 2, 6}, {2, 7, 3, 1}, {3, 8, 3, 0}, {3, 3, 4, 5}, {4, 8, 4, 0}}}};

// The 16-bit scalers mix packed pixels by halving. With a + b = 2^s,
// (a x p + b x q) >> s is q halved together with p or q once per bit of a,
// lowest bit first (each halving drops only bits the later ones would), and
// a truncating halving of two packed pixels is exact field by field. So a
// stretched row is itself a row of packed pixels, and a mix is a few ands,
// xors, shifts and adds in 16-bit lanes.
template <int kGreenBits>
struct Layout16 {
  // 555 leaves its top bit out. A halving never carries into it nor out of
  // it, so a mix of raw pixels needs it cleared only once, at the end.
  static constexpr uint16_t kPixel = kGreenBits == 6 ? 0xFFFF : 0x7FFF;
  // The bits a halving keeps: all but each field's lowest.
  static constexpr uint16_t kHalved = kPixel & ~(1 | 1 << 5 | 1 << (5 + kGreenBits));
  static uint16_t Average(uint16_t x, uint16_t y) { return static_cast<uint16_t>((x & y) + (((x ^ y) & kHalved) >> 1)); }
#if defined(__SSE2__)
  static __m128i Average(__m128i x, __m128i y) {
    const __m128i halved = _mm_srli_epi16(_mm_and_si128(_mm_xor_si128(x, y), _mm_set1_epi16(int16_t(kHalved))), 1);
    return _mm_add_epi16(_mm_and_si128(x, y), halved);
  }
#endif
};

// The input a tap's mix starts from (level 0) and halves with at each level
// after: its first input where that bit of its weight is set. A tap of one
// input has ia == ib, so every level picks it.
constexpr int Pick(const Tap& tap, int level) { return level > 0 && (tap.a >> (level - 1) & 1) ? tap.ia : tap.ib; }

// One period of the ratio's pattern stretched a pixel at a time: the whole
// row where there are no vector registers, and the row's last periods where
// the vector reads would pass the end of the row.
template <const Ratio& ratio, class Layout>
void StretchPixels(const uint8_t* source, uint8_t* out) {
  for (int k = 0; k < ratio.out; ++k) {
    const auto input = [&](int level) { return Load16(source + 2 * Pick(ratio.taps[k], level)); };
    uint16_t mixed = input(0);
    for (int level = 1; level <= ratio.shift; ++level) mixed = Layout::Average(mixed, input(level));
    Store16(out + 2 * k, mixed & Layout::kPixel);
  }
}

// The periods from source pixel `x` to the end of the row, a pixel at a time.
template <const Ratio& ratio, class Layout>
void StretchPixelsFrom(int x, const uint8_t* source, uint8_t* out) {
  for (; x < kScaleSourceWidth; x += ratio.in, source += 2 * ratio.in, out += 2 * ratio.out) {
    StretchPixels<ratio, Layout>(source, out);
  }
}

#if defined(__SSE2__)
// The horizontal stretch in steps of eight outputs. A period of the ratio's
// pattern spans whole steps; each half step (four outputs) takes every
// level's inputs from four source pixels read at one place, picked by a
// word shuffle.
template <const Ratio& ratio>
struct StretchPlan {
  static constexpr int kOutputs = ratio.out == 5 ? 40 : 8;
  static constexpr int kSources = kOutputs / ratio.out * ratio.in;
  static constexpr int kSteps = kOutputs / 8;
  int base[kSteps * 2] = {};
  int pick[4][kSteps * 2] = {};
  // How many pixels from a period's start its reads take.
  int reach = 0;
  constexpr StretchPlan() {
    for (int half = 0; half < kSteps * 2; ++half) {
      const int first = 4 * half;
      base[half] = first / ratio.out * ratio.in + ratio.taps[first % ratio.out].ia;
      reach = std::max(reach, base[half] + 4);
      for (int i = 0; i < 4; ++i) {
        for (int level = 0; level <= ratio.shift; ++level) {
          pick[level][half] |= (Source(4 * half + i, level) - base[half]) << (2 * i);
        }
      }
    }
  }
  static constexpr int Source(int output, int level) {
    return output / ratio.out * ratio.in + Pick(ratio.taps[output % ratio.out], level);
  }
};

template <const Ratio& ratio>
constexpr StretchPlan<ratio> kStretchPlan{};

// The step's two reads side by side: each half's four pixels in its half.
template <const Ratio& ratio, int kStep>
__m128i LoadStep(const uint8_t* source) {
  constexpr const StretchPlan<ratio>& plan = kStretchPlan<ratio>;
  const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + 2 * plan.base[2 * kStep]));
  const double* high = reinterpret_cast<const double*>(source + 2 * plan.base[2 * kStep + 1]);
  return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(low), high));
}

template <const Ratio& ratio, int kStep, int kLevel>
__m128i Gather(__m128i pixels) {
  constexpr const StretchPlan<ratio>& plan = kStretchPlan<ratio>;
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, plan.pick[kLevel][2 * kStep]), plan.pick[kLevel][2 * kStep + 1]);
}

template <const Ratio& ratio, class Layout, int kStep, int... kLevels>
void StretchStep(const uint8_t* source, uint8_t* out, std::integer_sequence<int, kLevels...>) {
  const __m128i pixels = LoadStep<ratio, kStep>(source);
  __m128i mixed = Gather<ratio, kStep, 0>(pixels);
  ((mixed = Layout::Average(mixed, Gather<ratio, kStep, kLevels + 1>(pixels))), ...);
  if constexpr (Layout::kPixel != 0xFFFF) mixed = _mm_and_si128(mixed, _mm_set1_epi16(int16_t(Layout::kPixel)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * kStep), mixed);
}

template <const Ratio& ratio, class Layout, int... kSteps>
void StretchPeriod(const uint8_t* source, uint8_t* out, std::integer_sequence<int, kSteps...>) {
  (StretchStep<ratio, Layout, kSteps>(source, out, std::make_integer_sequence<int, ratio.shift>()), ...);
}

template <const Ratio& ratio, class Layout>
void StretchRow16(const uint8_t* source, uint8_t* out) {
  using Plan = StretchPlan<ratio>;
  int x = 0;
  for (; x + kStretchPlan<ratio>.reach <= kScaleSourceWidth;
       x += Plan::kSources, source += 2 * Plan::kSources, out += 2 * Plan::kOutputs) {
    StretchPeriod<ratio, Layout>(source, out, std::make_integer_sequence<int, Plan::kSteps>());
  }
  StretchPixelsFrom<ratio, Layout>(x, source, out);
}

#if defined(__x86_64__) || defined(__i386__)
// The stretch where byte shuffles exist: a step's pixels come in one read
// (a step's inputs span at most eight pixels), and each level's inputs take
// one shuffle.
template <const Ratio& ratio>
struct ByteStretchPlan {
  using Plan = StretchPlan<ratio>;
  int start[Plan::kSteps] = {};
  alignas(16) uint8_t pick[4][Plan::kSteps][16] = {};
  bool fits = true;
  // How many pixels from a period's start its reads take: past the period
  // where it holds fewer than eight.
  int reach = 0;
  constexpr ByteStretchPlan() {
    for (int step = 0; step < Plan::kSteps; ++step) {
      int first = Plan::kSources, last = 0;
      for (int i = 0; i < 8; ++i) {
        for (int level = 0; level <= ratio.shift; ++level) {
          first = std::min(first, Plan::Source(8 * step + i, level));
          last = std::max(last, Plan::Source(8 * step + i, level));
        }
      }
      start[step] = std::max(0, last - 7);
      reach = std::max(reach, start[step] + 8);
      fits = fits && first >= start[step];
      for (int i = 0; i < 8; ++i) {
        for (int level = 0; level <= ratio.shift; ++level) {
          const int at = 2 * (Plan::Source(8 * step + i, level) - start[step]);
          pick[level][step][2 * i] = static_cast<uint8_t>(at);
          pick[level][step][2 * i + 1] = static_cast<uint8_t>(at + 1);
        }
      }
    }
  }
};

template <const Ratio& ratio>
constexpr ByteStretchPlan<ratio> kByteStretchPlan{};

template <const Ratio& ratio, class Layout>
[[gnu::target("avx2")]] void ByteStretchRow16(const uint8_t* source, uint8_t* out) {
  using Plan = StretchPlan<ratio>;
  constexpr const ByteStretchPlan<ratio>& plan = kByteStretchPlan<ratio>;
  static_assert(plan.fits);
  int x = 0;
  for (; x + plan.reach <= kScaleSourceWidth; x += Plan::kSources, source += 2 * Plan::kSources, out += 2 * Plan::kOutputs) {
    for (int step = 0; step < Plan::kSteps; ++step) {
      const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * plan.start[step]));
      __m128i mixed = _mm_shuffle_epi8(pixels, _mm_load_si128(reinterpret_cast<const __m128i*>(plan.pick[0][step])));
      for (int level = 1; level <= ratio.shift; ++level) {
        const __m128i input = _mm_shuffle_epi8(pixels, _mm_load_si128(reinterpret_cast<const __m128i*>(plan.pick[level][step])));
        mixed = Layout::Average(mixed, input);
      }
      if constexpr (Layout::kPixel != 0xFFFF) mixed = _mm_and_si128(mixed, _mm_set1_epi16(int16_t(Layout::kPixel)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * step), mixed);
    }
  }
  StretchPixelsFrom<ratio, Layout>(x, source, out);
}
#endif
#else
template <const Ratio& ratio, class Layout>
void StretchRow16(const uint8_t* source, uint8_t* out) {
  StretchPixelsFrom<ratio, Layout>(0, source, out);
}
#endif

// One output row from the stretched rows; a loop the compiler turns into
// vector code.
template <const Ratio& ratio, class Layout, int kWidth>
void MixRow16(uint8_t* const (&stretched)[5], const Tap& tap, uint8_t* out) {
  const uint8_t* inputs[ratio.shift + 1];
  for (int level = 0; level <= ratio.shift; ++level) inputs[level] = stretched[Pick(tap, level)];
  for (int x = 0; x < kWidth; ++x) {
    uint16_t mixed = Load16(inputs[0] + 2 * x);
    for (int level = 1; level <= ratio.shift; ++level) mixed = Layout::Average(mixed, Load16(inputs[level] + 2 * x));
    Store16(out + 2 * x, mixed);
  }
}

// Two passes over each group of source rows: each row is stretched
// horizontally, then the group's output rows are mixed from the stretched
// rows with the same weights. The stretched rows live on the stack, so a
// call allocates nothing. A source row that an output row takes whole is
// stretched straight into that row, and the rows mixed from it read it back
// from there.
template <const Ratio& ratio, class Layout, void (*Stretch)(const uint8_t*, uint8_t*) = &StretchRow16<ratio, Layout>>
void ScaleRows16(const void* source, void* destination, int rows, int pitch) {
  constexpr int kOutWidth = kScaleSourceWidth / ratio.in * ratio.out;
  uint8_t stack[5][kOutWidth * 2];
  const uint8_t* src = static_cast<const uint8_t*>(source);
  for (int group = 0; group + ratio.in <= rows; group += ratio.in) {
    const auto row = [&](int k) {
      return static_cast<uint8_t*>(destination) + (int64_t(group) / ratio.in * ratio.out + k) * pitch * 2;
    };
    uint8_t* stretched[5] = {stack[0], stack[1], stack[2], stack[3], stack[4]};
    for (int k = 0; k < ratio.out; ++k) {
      if (ratio.taps[k].b == 0) stretched[ratio.taps[k].ia] = row(k);
    }
    for (int r = 0; r < ratio.in; ++r) {
      Stretch(src + size_t(group + r) * kScaleSourceWidth * 2, stretched[r]);
    }
    for (int k = 0; k < ratio.out; ++k) {
      if (ratio.taps[k].b != 0) MixRow16<ratio, Layout, kOutWidth>(stretched, ratio.taps[k], row(k));
    }
  }
}

constexpr MovieScalers16 kBaselineScalers16 = {
    &ScaleRows16<k4to5, Layout16<5>>, &ScaleRows16<k4to5, Layout16<6>>,
    &ScaleRows16<k5to8, Layout16<5>>, &ScaleRows16<k5to8, Layout16<6>>,
};

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
// The same passes built for AVX2: the vertical pass runs in 256-bit lanes
// and the stretch shuffles bytes. Everything it calls is inlined into it, so
// all of it is built that way.
template <const Ratio& ratio, class Layout>
[[gnu::target("avx2"), gnu::flatten]] void ScaleRows16Avx2(const void* source, void* destination, int rows, int pitch) {
  ScaleRows16<ratio, Layout, &ByteStretchRow16<ratio, Layout>>(source, destination, rows, pitch);
}

constexpr MovieScalers16 kAvx2Scalers16 = {
    &ScaleRows16Avx2<k4to5, Layout16<5>>, &ScaleRows16Avx2<k4to5, Layout16<6>>,
    &ScaleRows16Avx2<k5to8, Layout16<5>>, &ScaleRows16Avx2<k5to8, Layout16<6>>,
};
#endif

// The 32-bit scalers mix by the same halvings, on four 8-bit fields: a
// stretched row is a row of 32-bit pixels (B, G, R, A bytes), and a
// truncating halving of two of them is exact byte by byte.
uint32_t Average32(uint32_t x, uint32_t y) { return (x & y) + (((x ^ y) & 0xFEFEFEFEu) >> 1); }

// The periods from source pixel `x` to the end of a 32-bit row, a pixel at a
// time: the whole row where there are no wide shuffles, and the row's last
// periods where the vector reads would pass the end of the row.
template <const Ratio& ratio>
void StretchPixels32From(int x, const uint8_t* source, uint8_t* out) {
  for (; x < kScaleSourceWidth; x += ratio.in, source += 4 * ratio.in, out += 4 * ratio.out) {
    for (int k = 0; k < ratio.out; ++k) {
      const auto input = [&](int level) { return Load32(source + 4 * Pick(ratio.taps[k], level)); };
      uint32_t mixed = input(0);
      for (int level = 1; level <= ratio.shift; ++level) mixed = Average32(mixed, input(level));
      Store32(out + 4 * k, mixed);
    }
  }
}

template <const Ratio& ratio>
void StretchRow32(const uint8_t* source, uint8_t* out) {
  StretchPixels32From<ratio>(0, source, out);
}

// One output row from `kLevels` + 1 stretched rows (one row: a copy); a loop
// the compiler turns into vector code.
struct PortableMixer {
  template <int kLevels, class Out, int kWidth>
  static void Row(const uint8_t* const* inputs, uint8_t* out) {
    for (int x = 0; x < kWidth; ++x) {
      uint32_t mixed = Load32(inputs[0] + 4 * x);
      for (int level = 1; level <= kLevels; ++level) mixed = Average32(mixed, Load32(inputs[level] + 4 * x));
      Out::Put(out, x, mixed);
    }
  }
};

// Where the source rows come from: 32-bit rows are read in place; packed
// 24-bit rows are first widened to 32-bit pixels with an opaque alpha, which
// every mix keeps opaque.
struct FromArgb32 {
  static constexpr int kBytes = 4;
  static const uint8_t* Row(const uint8_t* row, uint8_t*) { return row; }
};

// `x` is a multiple of four.
void WidenRgb24From(int x, const uint8_t* row, uint8_t* wide) {
  for (; x < kScaleSourceWidth; x += 4) {
    uint32_t words[4];
    Rgb24::Group(row + 3 * x, words);
    for (int k = 0; k < 4; ++k) Store32(wide + 4 * (x + k), 0xFF000000u | words[k]);
  }
}

struct FromRgb24 {
  static constexpr int kBytes = 3;
  static const uint8_t* Row(const uint8_t* row, uint8_t* wide) {
    WidenRgb24From(0, row, wide);
    return wide;
  }
};

// What the output rows hold: the mixed pixels themselves, or 565 cut from
// their 8-bit channels.
struct ToArgb32 {
  static constexpr int kBytes = 4;
  static void Put(uint8_t* row, int x, uint32_t pixel) { Store32(row + 4 * x, pixel); }
};

struct To565 {
  static constexpr int kBytes = 2;
  static void Put(uint8_t* row, int x, uint32_t pixel) {
    Store16(row + 2 * x, static_cast<uint16_t>((pixel >> 8 & 0xF800) | (pixel >> 5 & 0x07E0) | (pixel >> 3 & 0x001F)));
  }
};

// The same two passes as ScaleRows16, on 32-bit pixels.
template <const Ratio& ratio, class In, class Out, void (*Stretch)(const uint8_t*, uint8_t*) = &StretchRow32<ratio>,
          class Mixer = PortableMixer>
void ScaleRows32(const void* source, void* destination, int rows, int pitch) {
  constexpr int kOutWidth = kScaleSourceWidth / ratio.in * ratio.out;
  alignas(32) uint8_t stack[5][kOutWidth * 4];
  alignas(32) uint8_t wide[kScaleSourceWidth * 4];
  const uint8_t* src = static_cast<const uint8_t*>(source);
  for (int group = 0; group + ratio.in <= rows; group += ratio.in) {
    const auto row = [&](int k) {
      return static_cast<uint8_t*>(destination) + (int64_t(group) / ratio.in * ratio.out + k) * pitch * Out::kBytes;
    };
    uint8_t* stretched[5] = {stack[0], stack[1], stack[2], stack[3], stack[4]};
    for (int k = 0; k < ratio.out; ++k) {
      if (Out::kBytes == 4 && ratio.taps[k].b == 0) stretched[ratio.taps[k].ia] = row(k);
    }
    for (int r = 0; r < ratio.in; ++r) {
      Stretch(In::Row(src + size_t(group + r) * kScaleSourceWidth * In::kBytes, wide), stretched[r]);
    }
    for (int k = 0; k < ratio.out; ++k) {
      const Tap& tap = ratio.taps[k];
      if (Out::kBytes == 4 && tap.b == 0) continue;
      // Halving a row with itself leaves it as it is: the levels that pick
      // the starting row again are left out.
      const uint8_t* inputs[ratio.shift + 1] = {stretched[Pick(tap, 0)]};
      int levels = 0;
      for (int level = 1; level <= ratio.shift; ++level) {
        if (levels > 0 || Pick(tap, level) != Pick(tap, 0)) inputs[++levels] = stretched[Pick(tap, level)];
      }
      switch (levels) {
        case 0: Mixer::template Row<0, Out, kOutWidth>(inputs, row(k)); break;
        case 1: Mixer::template Row<1, Out, kOutWidth>(inputs, row(k)); break;
        case 2: Mixer::template Row<2, Out, kOutWidth>(inputs, row(k)); break;
        default: Mixer::template Row<3, Out, kOutWidth>(inputs, row(k)); break;
      }
    }
  }
}

constexpr MovieScalers32 kBaselineScalers32 = {
    &ScaleRows32<k4to5, FromArgb32, ToArgb32>,
    &ScaleRows32<k5to8Argb, FromArgb32, ToArgb32>,
    &ScaleRows32<k4to5, FromRgb24, To565>,
    &ScaleRows32<k4to5, FromRgb24, ToArgb32>,
};

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
// The stretch where wide shuffles exist: every eight outputs take their
// inputs from eight neighbouring source pixels read at once, each level's
// inputs picked by one lane permute.
template <const Ratio& ratio>
struct WideStretchPlan {
  static constexpr int kOutputs = ratio.out == 5 ? 40 : 8;
  static constexpr int kSources = kOutputs / ratio.out * ratio.in;
  static constexpr int kSteps = kOutputs / 8;
  int start[kSteps] = {};
  alignas(32) int32_t pick[4][kSteps][8] = {};
  bool fits = true;
  // How many pixels from a period's start its reads take.
  int reach = 0;
  constexpr WideStretchPlan() {
    for (int step = 0; step < kSteps; ++step) {
      int first = kSources, last = 0;
      for (int i = 0; i < 8; ++i) {
        for (int level = 0; level <= ratio.shift; ++level) {
          first = std::min(first, Source(8 * step + i, level));
          last = std::max(last, Source(8 * step + i, level));
        }
      }
      start[step] = first;
      reach = std::max(reach, first + 8);
      fits = fits && last - first < 8;
      for (int i = 0; i < 8; ++i) {
        for (int level = 0; level <= ratio.shift; ++level) pick[level][step][i] = Source(8 * step + i, level) - first;
      }
    }
  }
  static constexpr int Source(int output, int level) {
    return output / ratio.out * ratio.in + Pick(ratio.taps[output % ratio.out], level);
  }
};

template <const Ratio& ratio>
constexpr WideStretchPlan<ratio> kWideStretchPlan{};

// The truncating halving of 32 bytes: the rounding one, less the bit it
// rounded up.
[[gnu::target("avx2")]] inline __m256i Average32x8(__m256i x, __m256i y) {
  return _mm256_sub_epi8(_mm256_avg_epu8(x, y), _mm256_and_si256(_mm256_xor_si256(x, y), _mm256_set1_epi8(1)));
}

[[gnu::target("avx2")]] inline __m256i Permute(__m256i pixels, const int32_t (&pick)[8]) {
  return _mm256_permutevar8x32_epi32(pixels, _mm256_load_si256(reinterpret_cast<const __m256i*>(pick)));
}

template <const Ratio& ratio>
[[gnu::target("avx2")]] void WideStretchRow32(const uint8_t* source, uint8_t* out) {
  using Plan = WideStretchPlan<ratio>;
  constexpr const Plan& plan = kWideStretchPlan<ratio>;
  static_assert(plan.fits);
  int x = 0;
  for (; x + plan.reach <= kScaleSourceWidth; x += Plan::kSources, source += 4 * Plan::kSources, out += 4 * Plan::kOutputs) {
    for (int step = 0; step < Plan::kSteps; ++step) {
      const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * plan.start[step]));
      __m256i mixed = Permute(pixels, plan.pick[0][step]);
      for (int level = 1; level <= ratio.shift; ++level) mixed = Average32x8(mixed, Permute(pixels, plan.pick[level][step]));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32 * step), mixed);
    }
  }
  StretchPixels32From<ratio>(x, source, out);
}

// Eight packed pixels a step: each 16-byte half reads the twelve bytes of
// four pixels, spread to words by one byte shuffle. The reads stop where
// they would pass the end of the row.
struct FromRgb24Avx2 {
  static constexpr int kBytes = 3;
  [[gnu::target("avx2")]] static const uint8_t* Row(const uint8_t* row, uint8_t* wide) {
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                            0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u));
    int x = 0;
    for (; 3 * x + 12 + 16 <= 3 * kScaleSourceWidth; x += 8) {
      const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(row + 3 * x + 12),
                                                reinterpret_cast<const __m128i*>(row + 3 * x));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(wide + 4 * x), _mm256_or_si256(_mm256_shuffle_epi8(bytes, spread), opaque));
    }
    WidenRgb24From(x, row, wide);
    return wide;
  }
};

// The vertical pass sixteen pixels a step, with the byte halving above.
struct Avx2Mixer {
  template <int kLevels>
  [[gnu::target("avx2")]] static __m256i Mix(const uint8_t* const* inputs, int x) {
    __m256i mixed = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inputs[0] + 4 * x));
    for (int level = 1; level <= kLevels; ++level) {
      mixed = Average32x8(mixed, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(inputs[level] + 4 * x)));
    }
    return mixed;
  }
  template <int kLevels, class Out, int kWidth>
  [[gnu::target("avx2")]] static void Row(const uint8_t* const* inputs, uint8_t* out) {
    static_assert(kWidth % 16 == 0 && Out::kBytes == 4);
    for (int x = 0; x < kWidth; x += 16) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x), Mix<kLevels>(inputs, x));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x + 32), Mix<kLevels>(inputs, x + 8));
    }
  }
};

// 565 in the low half of each 32-bit pixel, cut from its channels by a mask
// and placed by two multiply-adds: blue + 64 x green and 32 x red side by
// side, then the pair summed with red's half weighed 64, which is the 565
// value eight times over.
[[gnu::target("avx2")]] inline __m256i Pack565(__m256i pixels) {
  const __m256i fields = _mm256_and_si256(pixels, _mm256_set1_epi32(0x00F8FCF8));
  const __m256i sides = _mm256_maddubs_epi16(fields, _mm256_set1_epi32(0x00204001));
  return _mm256_srli_epi32(_mm256_madd_epi16(sides, _mm256_set1_epi32(0x00400001)), 3);
}

// Packed 24-bit rows to 565 in one pass over column strips: each step
// stretches eight outputs of the group's source rows straight from their
// bytes, and every output row of the group is mixed and packed from those
// registers, so no row is widened or stretched into memory first. A
// truncating halving is a rounding one on complemented bytes,
// ~avg(~x, ~y) = (x + y) >> 1, so the strip is complemented as it is read
// and every halving is one instruction; the packed fields of complemented
// channels are the complemented fields, undone by one xor before the store.
template <const Ratio& ratio>
struct PackedStretchPlan {
  // Whole periods of the pattern in pairs of eight-output steps.
  static constexpr int kOutputs = ratio.out * 16;
  static constexpr int kSources = kOutputs / ratio.out * ratio.in;
  static constexpr int kSteps = kOutputs / 8;
  // Each half step (four outputs) reads sixteen bytes from its own source
  // pixel and picks each level's channels by a byte shuffle; the fourth byte
  // of each pixel is left clear.
  int start[kSteps][2] = {};
  alignas(32) uint8_t pick[4][kSteps][32] = {};
  bool fits = true;
  // How many bytes from a period's start its reads take.
  int reach = 0;
  constexpr PackedStretchPlan() {
    for (int step = 0; step < kSteps; ++step) {
      for (int half = 0; half < 2; ++half) {
        const int first = 8 * step + 4 * half;
        start[step][half] = Source(first, 0);
        for (int i = 0; i < 4; ++i) {
          for (int level = 0; level <= ratio.shift; ++level) {
            start[step][half] = std::min(start[step][half], Source(first + i, level));
          }
        }
        reach = std::max(reach, 3 * start[step][half] + 16);
        for (int i = 0; i < 4; ++i) {
          for (int level = 0; level <= ratio.shift; ++level) {
            const int at = 3 * (Source(first + i, level) - start[step][half]);
            fits = fits && at + 3 <= 16;
            for (int c = 0; c < 4; ++c) pick[level][step][16 * half + 4 * i + c] = static_cast<uint8_t>(c < 3 ? at + c : 0x80);
          }
        }
      }
    }
  }
  static constexpr int Source(int output, int level) {
    return output / ratio.out * ratio.in + Pick(ratio.taps[output % ratio.out], level);
  }
};

template <const Ratio& ratio>
constexpr PackedStretchPlan<ratio> kPackedStretchPlan{};

// Eight complemented 32-bit outputs of one source row.
template <const Ratio& ratio>
[[gnu::target("avx2")]] inline __m256i StretchPacked(const uint8_t* source, int step) {
  using Plan = PackedStretchPlan<ratio>;
  constexpr const Plan& plan = kPackedStretchPlan<ratio>;
  const __m256i read = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(source + 3 * plan.start[step][1]),
                                            reinterpret_cast<const __m128i*>(source + 3 * plan.start[step][0]));
  const __m256i bytes = _mm256_xor_si256(read, _mm256_set1_epi8(-1));
  const __m256i* picks = reinterpret_cast<const __m256i*>(plan.pick);
  __m256i mixed = _mm256_shuffle_epi8(bytes, _mm256_load_si256(picks + step));
#pragma GCC unroll 4
  for (int level = 1; level <= ratio.shift; ++level) {
    mixed = _mm256_avg_epu8(mixed, _mm256_shuffle_epi8(bytes, _mm256_load_si256(picks + level * Plan::kSteps + step)));
  }
  return mixed;
}

// One period of every output row of a group, from the group's source rows at
// the period's start.
template <const Ratio& ratio>
[[gnu::target("avx2")]] inline void ScalePackedPeriod(const uint8_t* const (&sources)[5], uint8_t* const (&outputs)[8]) {
  using Plan = PackedStretchPlan<ratio>;
  for (int step = 0; step < Plan::kSteps; step += 2) {
    __m256i low[5], high[5];
#pragma GCC unroll 8
    for (int r = 0; r < ratio.in; ++r) {
      low[r] = StretchPacked<ratio>(sources[r], step);
      high[r] = StretchPacked<ratio>(sources[r], step + 1);
    }
#pragma GCC unroll 8
    for (int k = 0; k < ratio.out; ++k) {
      const Tap& tap = ratio.taps[k];
      __m256i mixedLow = low[Pick(tap, 0)], mixedHigh = high[Pick(tap, 0)];
      // Halving a row with itself leaves it as it is: the levels that pick
      // the starting row again are left out.
      bool halved = false;
#pragma GCC unroll 4
      for (int level = 1; level <= ratio.shift; ++level) {
        if (!halved && Pick(tap, level) == Pick(tap, 0)) continue;
        halved = true;
        mixedLow = _mm256_avg_epu8(mixedLow, low[Pick(tap, level)]);
        mixedHigh = _mm256_avg_epu8(mixedHigh, high[Pick(tap, level)]);
      }
      const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(Pack565(mixedLow), Pack565(mixedHigh)), 0xD8);
      const __m256i uncomplemented = _mm256_xor_si256(packed, _mm256_set1_epi8(-1));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(outputs[k] + 16 * step), uncomplemented);
    }
  }
}

template <const Ratio& ratio>
[[gnu::target("avx2"), gnu::flatten]] void ScalePackedTo565Avx2(const void* source, void* destination, int rows, int pitch) {
  using Plan = PackedStretchPlan<ratio>;
  constexpr const Plan& plan = kPackedStretchPlan<ratio>;
  static_assert(plan.fits && kScaleSourceWidth % Plan::kSources == 0);
  constexpr int kRowBytes = 3 * kScaleSourceWidth;
  // The last period's reads pass the end of its rows: they are read from
  // copies with room behind them.
  alignas(32) uint8_t tails[5][plan.reach] = {};
  const uint8_t* src = static_cast<const uint8_t*>(source);
  for (int group = 0; group + ratio.in <= rows; group += ratio.in) {
    const uint8_t* sources[5] = {};
    uint8_t* outputs[8] = {};
    for (int r = 0; r < ratio.in; ++r) sources[r] = src + size_t(group + r) * kRowBytes;
    for (int k = 0; k < ratio.out; ++k) {
      outputs[k] = static_cast<uint8_t*>(destination) + (int64_t(group) / ratio.in * ratio.out + k) * pitch * 2;
    }
    for (int x = 0; x < kScaleSourceWidth; x += Plan::kSources) {
      if (3 * x + plan.reach > kRowBytes) {
        for (int r = 0; r < ratio.in; ++r) {
          std::memcpy(tails[r], sources[r], size_t(kRowBytes - 3 * x));
          sources[r] = tails[r];
        }
      }
      ScalePackedPeriod<ratio>(sources, outputs);
      for (int r = 0; r < ratio.in; ++r) sources[r] += 3 * Plan::kSources;
      for (int k = 0; k < ratio.out; ++k) outputs[k] += 2 * Plan::kOutputs;
    }
  }
}

// The same passes built for AVX2: the vertical pass runs in 256-bit lanes
// and the stretch permutes lanes.
template <const Ratio& ratio, class In, class Out>
[[gnu::target("avx2"), gnu::flatten]] void ScaleRows32Avx2(const void* source, void* destination, int rows, int pitch) {
  ScaleRows32<ratio, In, Out, &WideStretchRow32<ratio>, Avx2Mixer>(source, destination, rows, pitch);
}

constexpr MovieScalers32 kAvx2Scalers32 = {
    &ScaleRows32Avx2<k4to5, FromArgb32, ToArgb32>,
    &ScaleRows32Avx2<k5to8Argb, FromArgb32, ToArgb32>,
    &ScalePackedTo565Avx2<k4to5>,
    &ScaleRows32Avx2<k4to5, FromRgb24Avx2, ToArgb32>,
};
#endif

int BlendChannel(int source, int destination, int alpha) { return ((destination << 8) + alpha * (source - destination)) >> 8; }

// Blends 8-bit source channels into a 16-bit pixel whose fields are first
// widened to 8 bits (555: x8; 565: red and blue x8, green x4) and packed back
// by truncation.
template <bool k565>
uint16_t BlendInto16(int sb, int sg, int sr, uint16_t d, int alpha) {
  constexpr int kGreenShift = k565 ? 2 : 3, kGreenMask = k565 ? 63 : 31, kRedAt = k565 ? 11 : 10;
  const int b = BlendChannel(sb, (d & 31) << 3, alpha) >> 3;
  const int g = BlendChannel(sg, (d >> 5 & kGreenMask) << kGreenShift, alpha) >> kGreenShift;
  const int r = BlendChannel(sr, (d >> kRedAt & 31) << 3, alpha) >> 3;
  return static_cast<uint16_t>(r << kRedAt | g << 5 | b);
}

// Walks the runs of a mask plane over width x height pixels, cut at the ends
// of rows: visit(row, first pixel, end pixel, level).
template <typename Visit>
void WalkMask(const uint8_t* mask, size_t maskBytes, int width, int height, Visit&& visit) {
  int row = 0, x = 0;
  for (size_t i = 0; i + 1 < maskBytes && row < height; i += 2) {
    const int level = std::min<int>(mask[i + 1], 31);
    for (int left = mask[i] + 1; left > 0 && row < height;) {
      const int end = std::min(width, x + left);
      visit(row, x, end, level);
      left -= end - x;
      x = end;
      if (x == width) x = 0, ++row;
    }
  }
}

struct ClippedRect {
  int sx, sy, dx, dy, w, h;
};

// Clips the source rectangle to the picture and its place to the surface;
// false when nothing is left.
bool Clip(const YvmBlit& b, ClippedRect& r) {
  r = {b.x, b.y, b.destinationX, b.destinationY, b.width, b.height};
  if (r.sx < 0) r.w += r.sx, r.dx -= r.sx, r.sx = 0;
  if (r.sy < 0) r.h += r.sy, r.dy -= r.sy, r.sy = 0;
  r.w = std::min(r.w, b.sourceWidth - r.sx);
  r.h = std::min(r.h, b.sourceHeight - r.sy);
  if (r.dx < 0) r.w += r.dx, r.sx -= r.dx, r.dx = 0;
  if (r.dy < 0) r.h += r.dy, r.sy -= r.dy, r.dy = 0;
  r.w = std::min(r.w, b.destinationWidth - r.dx);
  r.h = std::min(r.h, b.destinationHeight - r.dy);
  return r.w > 0 && r.h > 0 && b.source;
}

void CopyRectClipped(const YvmBlit& blit, void* destination, int bytes) {
  ClippedRect r;
  if (!destination || !Clip(blit, r)) return;
  const uint8_t* src = static_cast<const uint8_t*>(blit.source);
  uint8_t* dst = static_cast<uint8_t*>(destination);
  for (int row = 0; row < r.h; ++row) {
    std::memcpy(dst + (int64_t(r.dy + row) * blit.destinationPitch + r.dx) * bytes,
                src + (int64_t(r.sy + row) * blit.sourceWidth + r.sx) * bytes, size_t(r.w) * bytes);
  }
}

}  // namespace

int CopyRows32(const void* source, void* destination, int width, int rows, int pitch) {
  if (width <= 0) return 0;
  for (int row = 0; row < rows; ++row) {
    std::memcpy(DestinationRow(destination, row, rows, pitch, 4), static_cast<const uint8_t*>(source) + int64_t(row) * width * 4,
                size_t(width) * 4);
  }
  return RowSkip(width, pitch, 4);
}

int ConvertRGB24ToARGB32(const void* source, void* destination, int width, int rows, int pitch) {
  if (width <= 0) return 0;
  const uint8_t* src = static_cast<const uint8_t*>(source);
  for (int row = 0; row < rows; ++row) {
    uint8_t* dst = DestinationRow(destination, row, rows, pitch, 4);
    int x = 0;
    for (; x + 4 <= width; x += 4, src += 12) {
      uint32_t words[4];
      Rgb24::Group(src, words);
      for (int k = 0; k < 4; ++k) Store32(dst + (x + k) * 4, 0xFF000000u | words[k]);
    }
    for (; x < width; ++x, src += 3) Store32(dst + x * 4, 0xFF000000u | Rgb24::Bgr(src));
  }
  return RowSkip(width, pitch, 4);
}

void ConvertARGB32ToRGB555Dither(const void* s, void* d, int w, int r, int p) { DitherRows<Argb32, false>(s, d, w, r, p); }
void ConvertARGB32ToRGB565Dither(const void* s, void* d, int w, int r, int p) { DitherRows<Argb32, true>(s, d, w, r, p); }
void ConvertRGB24ToRGB555Dither(const void* s, void* d, int w, int r, int p) { DitherRows<Rgb24, false>(s, d, w, r, p); }
void ConvertRGB24ToRGB565Dither(const void* s, void* d, int w, int r, int p) { DitherRows<Rgb24, true>(s, d, w, r, p); }

const MovieScalers16& BaselineMovieScalers16() { return kBaselineScalers16; }

const MovieScalers16* Avx2MovieScalers16() {
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
  return plat::HasAvx2() ? &kAvx2Scalers16 : nullptr;
#else
  return nullptr;
#endif
}

const MovieScalers32& BaselineMovieScalers32() { return kBaselineScalers32; }

const MovieScalers32* Avx2MovieScalers32() {
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
  return plat::HasAvx2() ? &kAvx2Scalers32 : nullptr;
#else
  return nullptr;
#endif
}

namespace {

const MovieScalers16& ChosenScalers16() {
  static const MovieScalers16& chosen = Avx2MovieScalers16() ? *Avx2MovieScalers16() : BaselineMovieScalers16();
  return chosen;
}

const MovieScalers32& ChosenScalers32() {
  static const MovieScalers32& chosen = Avx2MovieScalers32() ? *Avx2MovieScalers32() : BaselineMovieScalers32();
  return chosen;
}

}  // namespace

void Scale555x4to5(const void* s, void* d, int rows, int p) { ChosenScalers16().scale555x4to5(s, d, rows, p); }
void Scale565x4to5(const void* s, void* d, int rows, int p) { ChosenScalers16().scale565x4to5(s, d, rows, p); }
void Scale555x5to8(const void* s, void* d, int rows, int p) { ChosenScalers16().scale555x5to8(s, d, rows, p); }
void Scale565x5to8(const void* s, void* d, int rows, int p) { ChosenScalers16().scale565x5to8(s, d, rows, p); }
void ScaleARGB32x4to5(const void* s, void* d, int rows, int p) { ChosenScalers32().argb32x4to5(s, d, rows, p); }
void ScaleARGB32x5to8(const void* s, void* d, int rows, int p) { ChosenScalers32().argb32x5to8(s, d, rows, p); }
void ScaleRGB24To565x4to5(const void* s, void* d, int rows, int p) { ChosenScalers32().rgb24To565x4to5(s, d, rows, p); }
void ScaleRGB24ToARGB32x4to5(const void* s, void* d, int rows, int p) { ChosenScalers32().rgb24ToArgb32x4to5(s, d, rows, p); }
void Scale555x4to5Fixed(const void* s, void* d, int p) { Scale555x4to5(s, d, 480, p); }
void Scale565x4to5Fixed(const void* s, void* d, int p) { Scale565x4to5(s, d, 480, p); }
void Scale555x5to8Fixed(const void* s, void* d, int p) { Scale555x5to8(s, d, 480, p); }
void Scale565x5to8Fixed(const void* s, void* d, int p) { Scale565x5to8(s, d, 480, p); }

#if defined(__SSE2__)
// Four pixels a step in 16-bit lanes: d x 256 + alpha x (s - d) always lies
// in 0..65280, so its wrapped 16-bit sum is exact and BlendChannel is one
// multiply, add and shift per channel. Returns the pixels done.
int BlendFoursSse2(const uint8_t* src, uint8_t* dst, int width) {
  const __m128i zero = _mm_setzero_si128(), alphaByte = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  const auto blend = [](__m128i s, __m128i d) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(d, 8), _mm_mullo_epi16(alpha, _mm_sub_epi16(s, d))), 8);
  };
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 4 * x));
    __m128i* out = reinterpret_cast<__m128i*>(dst + 4 * x);
    const __m128i d = _mm_loadu_si128(out);
    const __m128i blended = _mm_packus_epi16(blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero)),
                                             blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero)));
    // The destination keeps its own alpha byte.
    _mm_storeu_si128(out, _mm_or_si128(_mm_andnot_si128(alphaByte, blended), _mm_and_si128(alphaByte, d)));
  }
  return x;
}
#endif

void AlphaBlendPixels32(const void* source, void* destination, int width, int rows, int pitch) {
  const uint8_t* src = static_cast<const uint8_t*>(source);
  for (int row = 0; row < rows; ++row) {
    uint8_t* dst = static_cast<uint8_t*>(destination) + int64_t(row) * pitch * 4;
    int x = 0;
#if defined(__SSE2__)
    x = BlendFoursSse2(src, dst, width);
    src += 4 * x;
#endif
    // The channels taken apart by shifts; the destination keeps its own
    // alpha byte.
    for (; x < width; ++x, src += 4) {
      const uint32_t s = Load32(src), d = Load32(dst + x * 4);
      const int alpha = static_cast<int>(s >> 24);
      uint32_t blended = d & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        blended |= uint32_t(BlendChannel(int(s >> shift & 255), int(d >> shift & 255), alpha)) << shift;
      }
      Store32(dst + x * 4, blended);
    }
  }
}

void AlphaBlendPixels32To565(const void* source, void* destination, int width, int rows, int pitch) {
  const uint8_t* src = static_cast<const uint8_t*>(source);
  for (int row = 0; row < rows; ++row) {
    uint8_t* dst = static_cast<uint8_t*>(destination) + int64_t(row) * pitch * 2;
    for (int x = 0; x < width; ++x, src += 4) {
      Store16(dst + x * 2, BlendInto16<true>(src[0], src[1], src[2], Load16(dst + x * 2), src[3]));
    }
  }
}

void ComposeMask32(const uint8_t* mask, size_t maskBytes, const void* picture, void* output, int width, int height,
                   int pitch) {
  if (width <= 0 || height <= 0) return;
  WalkMask(mask, maskBytes, width, height, [&](int row, int first, int end, int level) {
    if (level == 0) return;
    const uint8_t* p = static_cast<const uint8_t*>(picture) + (int64_t(row) * width + first) * 4;
    uint8_t* o = static_cast<uint8_t*>(output) + (int64_t(row) * pitch + first) * 4;
    const int bytes = (end - first) * 4;
    if (level == 31) {
      std::memcpy(o, p, size_t(bytes));
      return;
    }
    for (int i = 0; i < bytes; ++i) o[i] = static_cast<uint8_t>(o[i] + (p[i] - o[i]) * (level * 8) / 256);
  });
}

namespace {

template <class Field>
void ComposeMaskFields(const uint8_t* mask, size_t maskBytes, const void* picture, void* output, int width, int height,
                       int pitch, int greenMax) {
  if (width <= 0 || height <= 0) return;
  WalkMask(mask, maskBytes, width, height, [&](int row, int first, int end, int level) {
    if (level == 0) return;
    const uint8_t* p = static_cast<const uint8_t*>(picture) + (int64_t(row) * width + first) * 2;
    uint8_t* o = static_cast<uint8_t*>(output) + (int64_t(row) * pitch + first) * 2;
    if (level == 31) {
      std::memcpy(o, p, size_t(end - first) * 2);
      return;
    }
    // The picture over the output's fields faded to (31 - level) / 32.
    for (int x = 0; x < (end - first) * 2; x += 2) {
      const Components po = Field::Read(p + x), oo = Field::Read(o + x);
      Components mixed;
      for (int i = 0; i < 3; ++i) mixed[i] = std::min(po[i] + oo[i] * (31 - level) / 32, i == 1 ? greenMax : 31);
      Field::Write(o + x, mixed);
    }
  });
}

}  // namespace

void ComposeMask16(const uint8_t* mask, size_t maskBytes, const void* picture, void* output, int width, int height,
                   int pitch, bool rgb565) {
  if (rgb565) {
    ComposeMaskFields<Field565>(mask, maskBytes, picture, output, width, height, pitch, 63);
  } else {
    ComposeMaskFields<Field555>(mask, maskBytes, picture, output, width, height, pitch, 31);
  }
}

void CopyRectClipped32(const YvmBlit& blit, void* destination) { CopyRectClipped(blit, destination, 4); }
void CopyRectClipped16(const YvmBlit& blit, void* destination) { CopyRectClipped(blit, destination, 2); }
