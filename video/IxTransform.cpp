#include "video/IxTransform.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/system/CpuFeatures.h"
#include "video/IxTables.h"

namespace ix {

namespace {

// The fast AAN inverse transform of eight values, its four multiplications
// replaced by shift-and-add fractions. Right shifts are arithmetic, as the
// decoded result depends on it. The values are single numbers or vectors of
// lines transformed side by side; in a vector a value known to be zero folds
// away.
template <class T>
[[gnu::always_inline]] inline void Butterflies(T (&x)[8]) {
  const T t10 = x[0] + x[4], t11 = x[0] - x[4], t13 = x[2] + x[6];
  const T t12 = ((3 * (x[2] - x[6])) >> 1) - t13;
  const T e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
  const T z13 = x[5] + x[3], z10 = x[5] - x[3], z11 = x[1] + x[7], z12 = x[1] - x[7];
  const T s = z10 + z12;
  const T o7 = z11 + z13;
  const T o11 = (3 * (z11 - z13)) >> 1;
  const T o10 = (17 * z12 - 30 * s) >> 4;
  const T o12 = (30 * s - 40 * z10) >> 4;
  const T o6 = o12 - o7, o5 = o11 - o6, o4 = o10 + o5;
  x[0] = e0 + o7;
  x[7] = e0 - o7;
  x[1] = e1 + o6;
  x[6] = e1 - o6;
  x[2] = e2 + o5;
  x[5] = e2 - o5;
  x[4] = e3 + o4;
  x[3] = e3 - o4;
}

// The transform of eight values `step` apart, for `kLanes` neighbouring sets
// side by side: a loop the compiler turns into vector code when they are the
// eight columns of a block.
template <int kLanes>
[[gnu::always_inline]] inline void Transform(int32_t* b, int step) {
  for (int lane = 0; lane < kLanes; ++lane) {
    int32_t x[8];
    for (int i = 0; i < 8; ++i) x[i] = b[lane + i * step];
    Butterflies(x);
    for (int i = 0; i < 8; ++i) b[lane + i * step] = x[i];
  }
}

[[gnu::always_inline]] inline void Transpose(int32_t* b) {
  int32_t t[64];
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) t[c * 8 + r] = b[r * 8 + c];
  }
  std::memcpy(b, t, sizeof(t));
}

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// One row of eight pixels at a time, each pixel's channels worked out and
// packed in a loop without calls or branches, which the compiler turns into
// vector code. Always inlined, so that each build compiles its own copy.
template <Format F>
[[gnu::always_inline]] inline void Convert(const SampleBlocks& s, uint8_t* target, int pitch) {
  using Pixel = std::conditional_t<F == Format::Rgb32, uint32_t, uint16_t>;
  for (int j = 0; j < 8; ++j) {
    const int32_t* ys = s[0].data() + j * 8;
    const int32_t* us = s[1].data() + j * 8;
    const int32_t* vs = s[2].data() + j * 8;
    Pixel row[8];
    for (int i = 0; i < 8; ++i) {
      const int32_t luma = (ys[i] >> 4) + 128, u = us[i] >> 4, v = vs[i] >> 4;
      const int32_t redTerm = ChromaRedTerm(v);
      const int32_t r = Clamp255(luma + redTerm);
      const int32_t g = Clamp255(luma - (redTerm >> 1) - ChromaThirdTerm(u));
      const int32_t b = Clamp255(luma + (us[i] >> 3));
      if constexpr (F == Format::Rgb32) {
        row[i] = static_cast<uint32_t>(r << 16 | g << 8 | b);
      } else if constexpr (F == Format::Rgb565) {
        // Green never reaches its full value in the 16-bit formats.
        row[i] = static_cast<uint16_t>((r >> 3) << 11 | std::min(g >> 2, 62) << 5 | b >> 3);
      } else {
        row[i] = static_cast<uint16_t>((r >> 3) << 10 | std::min(g >> 3, 30) << 5 | b >> 3);
      }
    }
    std::memcpy(target + j * pitch, row, sizeof(row));
  }
}

}  // namespace

namespace {

// A pass over lines that hold no coefficient leaves them zero, so both
// passes may transform all eight lines side by side; the rows go as the
// columns of the transposed block. Storing one value at a time and then
// reading a line whole stalls on every line, so the passes stay whole-line
// except where one line is all there is.
struct WholeLinePasses {
  [[gnu::always_inline]] static void Run(int32_t* b, bool rowsFirst, uint8_t, uint8_t) {
    if (rowsFirst) Transpose(b);
    Transform<8>(b, 8);
    Transpose(b);
    Transform<8>(b, 8);
    if (!rowsFirst) Transpose(b);
  }
};

// The shortcuts for a block of one value and for one line, then both passes
// in the order the masks choose, `Passes` doing them.
//
// Always inlined, so that each build compiles its own copy.
template <class Passes>
[[gnu::always_inline]] inline void Inverse(std::array<int32_t, 64>& block, uint16_t mask) {
  if (mask == 0x0101) {
    block.fill(block[0]);
    return;
  }
  const uint8_t rows = mask >> 8, columns = mask & 0xFF;
  const bool rowsFirst = static_cast<int8_t>(rows) < static_cast<int8_t>(columns);
  int32_t* b = block.data();
  if (rowsFirst && rows == 1) {
    Transform<1>(b, 1);
    for (int r = 1; r < 8; ++r) std::memcpy(b + r * 8, b, 8 * sizeof(int32_t));
  } else if (!rowsFirst && columns == 1) {
    Transform<1>(b, 8);
    for (int r = 0; r < 8; ++r) std::fill(b + r * 8 + 1, b + r * 8 + 8, b[r * 8]);
  } else {
    Passes::Run(b, rowsFirst, rows, columns);
  }
}

void PortableInverse(std::array<int32_t, 64>& block, uint16_t mask) { Inverse<WholeLinePasses>(block, mask); }

}  // namespace

BlockTransformer PortableBlockTransformer() { return &PortableInverse; }

void InverseTransform(std::array<int32_t, 64>& block, uint16_t mask) {
  static const BlockTransformer best = Avx2BlockTransformer() ? Avx2BlockTransformer() : PortableBlockTransformer();
  best(block, mask);
}

BlockConverter PortableBlockConverter(Format format) {
  switch (format) {
    case Format::Rgb555: return &Convert<Format::Rgb555>;
    case Format::Rgb565: return &Convert<Format::Rgb565>;
    case Format::Rgb32: break;
  }
  return &Convert<Format::Rgb32>;
}

#if defined(__x86_64__) || defined(__i386__)

namespace {

// The portable loop inlined into a function compiled for AVX2, where the
// clamps are single instructions and eight pixels go at once.
template <Format F>
[[gnu::target("avx2")]] void ConvertAvx2(const SampleBlocks& s, uint8_t* target, int pitch) {
  Convert<F>(s, target, pitch);
}

// The passes built for AVX2 with the block in eight registers, a line's
// eight values side by side, and transposed there. Most blocks hold their
// coefficients in a corner of two or four lines each way: each pass is built
// for the lines that may hold values, the others known zero, so their terms
// fold away.
typedef int32_t Line __attribute__((vector_size(32)));

[[gnu::target("avx2"), gnu::always_inline]] inline void TransposeLines(Line (&x)[8]) {
  __m256i pairs[8], quads[8];
  for (int i = 0; i < 8; i += 2) {
    pairs[i] = _mm256_unpacklo_epi32(__m256i(x[i]), __m256i(x[i + 1]));
    pairs[i + 1] = _mm256_unpackhi_epi32(__m256i(x[i]), __m256i(x[i + 1]));
  }
  for (int i = 0; i < 8; i += 4) {
    quads[i] = _mm256_unpacklo_epi64(pairs[i], pairs[i + 2]);
    quads[i + 1] = _mm256_unpackhi_epi64(pairs[i], pairs[i + 2]);
    quads[i + 2] = _mm256_unpacklo_epi64(pairs[i + 1], pairs[i + 3]);
    quads[i + 3] = _mm256_unpackhi_epi64(pairs[i + 1], pairs[i + 3]);
  }
  for (int i = 0; i < 4; ++i) {
    x[i] = Line(_mm256_permute2x128_si256(quads[i], quads[i + 4], 0x20));
    x[i + 4] = Line(_mm256_permute2x128_si256(quads[i], quads[i + 4], 0x31));
  }
}

// One pass over the first `kLines` lines, the others zero.
template <int kLines>
[[gnu::target("avx2"), gnu::always_inline]] inline void TransformLines(Line (&x)[8]) {
  for (int i = kLines; i < 8; ++i) x[i] = Line{};
  Butterflies(x);
}

// The lines of the first pass: rows, or columns where rows go first. The
// coefficients were just stored one at a time, and a wider read of them
// would wait for those stores to land, so where a line holds at most four
// of them it is put together from single values, each read into every lane
// and blended into its own.
template <bool kRowsFirst, int kLines, int kValues>
[[gnu::target("avx2"), gnu::always_inline]] inline void LoadFirstLines(const int32_t* b, Line (&x)[8]) {
  if constexpr (kValues > 4) {
    for (int i = 0; i < 8; ++i) x[i] = Line(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 8 * i)));
    if (kRowsFirst) TransposeLines(x);
  } else {
    constexpr int kAcross = kRowsFirst ? 8 : 1, kAlong = kRowsFirst ? 1 : 8;
    for (int i = 0; i < kLines; ++i) {
      __m256i line = _mm256_setzero_si256();
      line = _mm256_blend_epi32(line, _mm256_set1_epi32(b[i * kAlong]), 1);
      line = _mm256_blend_epi32(line, _mm256_set1_epi32(b[i * kAlong + kAcross]), 2);
      if constexpr (kValues > 2) {
        line = _mm256_blend_epi32(line, _mm256_set1_epi32(b[i * kAlong + 2 * kAcross]), 4);
        line = _mm256_blend_epi32(line, _mm256_set1_epi32(b[i * kAlong + 3 * kAcross]), 8);
      }
      x[i] = Line(line);
    }
  }
}

template <bool kRowsFirst, int kFirstLines, int kSecondLines>
[[gnu::target("avx2")]] void PassesInRegisters(int32_t* b) {
  Line x[8];
  LoadFirstLines<kRowsFirst, kFirstLines, kSecondLines>(b, x);
  TransformLines<kFirstLines>(x);
  TransposeLines(x);
  TransformLines<kSecondLines>(x);
  if (!kRowsFirst) TransposeLines(x);
  for (int i = 0; i < 8; ++i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(b + 8 * i), __m256i(x[i]));
}

// The passes for every number of lines each may hold: 2, 4 or 8.
template <bool kRowsFirst>
constexpr void (*kPassesInRegisters[3][3])(int32_t*) = {
    {&PassesInRegisters<kRowsFirst, 2, 2>, &PassesInRegisters<kRowsFirst, 2, 4>, &PassesInRegisters<kRowsFirst, 2, 8>},
    {&PassesInRegisters<kRowsFirst, 4, 2>, &PassesInRegisters<kRowsFirst, 4, 4>, &PassesInRegisters<kRowsFirst, 4, 8>},
    {&PassesInRegisters<kRowsFirst, 8, 2>, &PassesInRegisters<kRowsFirst, 8, 4>, &PassesInRegisters<kRowsFirst, 8, 8>}};

struct RegisterPasses {
  // The lines a mask marks as 2, 4 or 8, as an index of 0, 1 or 2.
  static int Extent(uint8_t lines) { return lines & 0xF0 ? 2 : lines & 0x0C ? 1 : 0; }
  static void Run(int32_t* b, bool rowsFirst, uint8_t rows, uint8_t columns) {
    if (rowsFirst) {
      kPassesInRegisters<true>[Extent(columns)][Extent(rows)](b);
    } else {
      kPassesInRegisters<false>[Extent(rows)][Extent(columns)](b);
    }
  }
};

[[gnu::target("avx2")]] void Avx2Inverse(std::array<int32_t, 64>& block, uint16_t mask) { Inverse<RegisterPasses>(block, mask); }

}  // namespace

BlockTransformer Avx2BlockTransformer() { return plat::HasAvx2() ? &Avx2Inverse : nullptr; }

BlockConverter Avx2BlockConverter(Format format) {
  if (!plat::HasAvx2()) return nullptr;
  switch (format) {
    case Format::Rgb555: return &ConvertAvx2<Format::Rgb555>;
    case Format::Rgb565: return &ConvertAvx2<Format::Rgb565>;
    case Format::Rgb32: break;
  }
  return &ConvertAvx2<Format::Rgb32>;
}

#else

BlockTransformer Avx2BlockTransformer() { return nullptr; }
BlockConverter Avx2BlockConverter(Format) { return nullptr; }

#endif

void ConvertBlock(Format format, const SampleBlocks& samples, uint8_t* target, int pitch) {
  const BlockConverter wide = Avx2BlockConverter(format);
  (wide ? wide : PortableBlockConverter(format))(samples, target, pitch);
}

}  // namespace ix
