#include "video/IxTransform.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "platform/system/CpuFeatures.h"
#include "video/IxTables.h"

namespace ix {

namespace {

// The fast AAN inverse transform of eight values `step` apart, its four
// multiplications replaced by shift-and-add fractions. Right shifts are
// arithmetic, as the decoded result depends on it. `kLanes` neighbouring
// sets are transformed side by side, a loop the compiler turns into vector
// code when they are the eight columns of a block.
template <int kLanes>
[[gnu::always_inline]] inline void Transform(int32_t* b, int step) {
  for (int lane = 0; lane < kLanes; ++lane) {
    int32_t* x = b + lane;
    const int32_t x0 = x[0], x1 = x[step], x2 = x[2 * step], x3 = x[3 * step];
    const int32_t x4 = x[4 * step], x5 = x[5 * step], x6 = x[6 * step], x7 = x[7 * step];
    const int32_t t10 = x0 + x4, t11 = x0 - x4, t13 = x2 + x6;
    const int32_t t12 = ((3 * (x2 - x6)) >> 1) - t13;
    const int32_t e0 = t10 + t13, e3 = t10 - t13, e1 = t11 + t12, e2 = t11 - t12;
    const int32_t z13 = x5 + x3, z10 = x5 - x3, z11 = x1 + x7, z12 = x1 - x7;
    const int32_t s = z10 + z12;
    const int32_t o7 = z11 + z13;
    const int32_t o11 = (3 * (z11 - z13)) >> 1;
    const int32_t o10 = (17 * z12 - 30 * s) >> 4;
    const int32_t o12 = (30 * s - 40 * z10) >> 4;
    const int32_t o6 = o12 - o7, o5 = o11 - o6, o4 = o10 + o5;
    x[0] = e0 + o7;
    x[7 * step] = e0 - o7;
    x[step] = e1 + o6;
    x[6 * step] = e1 - o6;
    x[2 * step] = e2 + o5;
    x[5 * step] = e2 - o5;
    x[4 * step] = e3 + o4;
    x[3 * step] = e3 - o4;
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
//
// Always inlined, so that each build compiles its own copy.
[[gnu::always_inline]] inline void Inverse(std::array<int32_t, 64>& block, uint16_t mask) {
  if (mask == 0x0101) {
    block.fill(block[0]);
    return;
  }
  const uint8_t rows = mask >> 8, columns = mask & 0xFF;
  int32_t* b = block.data();
  if (static_cast<int8_t>(rows) < static_cast<int8_t>(columns)) {
    if (rows == 1) {
      Transform<1>(b, 1);
      for (int r = 1; r < 8; ++r) std::memcpy(b + r * 8, b, 8 * sizeof(int32_t));
    } else {
      Transpose(b);
      Transform<8>(b, 8);
      Transpose(b);
      Transform<8>(b, 8);
    }
  } else if (columns == 1) {
    Transform<1>(b, 8);
    for (int r = 0; r < 8; ++r) std::fill(b + r * 8 + 1, b + r * 8 + 8, b[r * 8]);
  } else {
    Transform<8>(b, 8);
    Transpose(b);
    Transform<8>(b, 8);
    Transpose(b);
  }
}

void PortableInverse(std::array<int32_t, 64>& block, uint16_t mask) { Inverse(block, mask); }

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

// The transform inlined into a function compiled for AVX2, where the eight
// lines of a pass go in one register.
[[gnu::target("avx2")]] void Avx2Inverse(std::array<int32_t, 64>& block, uint16_t mask) { Inverse(block, mask); }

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
