#include "display/PixelRows.h"

#include <algorithm>
#include <cstring>

#include "platform/system/CpuFeatures.h"

namespace {

// The loops are written once and inlined into each instruction set's
// build, where the compiler vectorises them for that set.
#define ROW_LOOP [[gnu::always_inline]] inline

ROW_LOOP uint16_t Load16(const uint8_t* at) {
  uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}

ROW_LOOP uint32_t Load32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

ROW_LOOP void Store16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, 2); }
ROW_LOOP void Store32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }

// Red's shift and green's mask in a 16-bit pixel: 11 and 0x07E0 for 5-6-5,
// 10 and 0x03E0 for 5-5-5.
template <int GreenBits>
constexpr int kRedShift = 5 + GreenBits;
template <int GreenBits>
constexpr uint32_t kGreenMask = ((1u << GreenBits) - 1) << 5;

template <int GreenBits>
ROW_LOOP void WidenRow(uint8_t* to, const uint8_t* from, int count, uint32_t fill) {
  constexpr int redShift = kRedShift<GreenBits>;
  for (int i = 0; i < count; ++i) {
    const uint32_t p = Load16(from + 2 * i);
    const uint32_t red = (p >> redShift & 31) << 19;
    const uint32_t green = (p & kGreenMask<GreenBits>) << (16 - 5 - GreenBits);
    Store32(to + 4 * i, red | green | (p & 31) << 3 | fill);
  }
}

template <int GreenBits>
ROW_LOOP void NarrowRow(uint8_t* to, const uint8_t* from, int count, uint32_t fill) {
  constexpr int redShift = kRedShift<GreenBits>;
  for (int i = 0; i < count; ++i) {
    const uint32_t p = Load32(from + 4 * i);
    const uint32_t red = (p >> 19 & 31) << redShift;
    const uint32_t green = (p >> (16 - 5 - GreenBits)) & kGreenMask<GreenBits>;
    Store16(to + 2 * i, static_cast<uint16_t>(red | green | (p >> 3 & 31) | fill));
  }
}

// Writing the old value back under the key keeps the loop free of branches,
// so it vectorises; the comparison stays in 16-bit lanes.
ROW_LOOP void Keyed16Row(uint8_t* to, const uint8_t* from, int count, uint32_t key) {
  const uint16_t key16 = static_cast<uint16_t>(key);
  for (int i = 0; i < count; ++i) {
    const uint16_t pixel = Load16(from + 2 * i);
    const uint16_t kept = Load16(to + 2 * i);
    Store16(to + 2 * i, pixel == key16 ? kept : pixel);
  }
}

ROW_LOOP void Keyed32Row(uint8_t* to, const uint8_t* from, int count, uint32_t key) {
  for (int i = 0; i < count; ++i) {
    const uint32_t pixel = Load32(from + 4 * i);
    const uint32_t kept = Load32(to + 4 * i);
    Store32(to + 4 * i, pixel == key ? kept : pixel);
  }
}

// All three channels added at once in a 16-bit lane, each saturating: the
// fields add without their top bits (so no carry leaves a field), the top
// bits are added back without carry, and a field that carried out is filled
// with ones. Fewer operations than per-channel minimums, and SSE2 has no
// unsigned 16-bit minimum.
template <int GreenBits>
ROW_LOOP void Add16Row(uint8_t* pixels, int count, int r, int g, int b) {
  constexpr int redShift = kRedShift<GreenBits>;
  constexpr uint16_t used = GreenBits == 6 ? 0xFFFF : 0x7FFF;
  constexpr uint16_t tops = static_cast<uint16_t>(1u << (redShift + 4) | 1u << (4 + GreenBits) | 1u << 4);
  constexpr uint16_t greenTop = static_cast<uint16_t>(1u << (4 + GreenBits));
  constexpr uint16_t redBlueTops = tops & ~greenTop;
  // A 6-bit green gets twice g: g's top bit lands at the field's top.
  const uint16_t add = static_cast<uint16_t>((r & 31) << redShift | (g & 31) << GreenBits | (b & 31));
  for (int i = 0; i < count; ++i) {
    const uint16_t p = Load16(pixels + 2 * i) & used;
    const uint16_t low = static_cast<uint16_t>((p & ~tops) + (add & ~tops));
    const uint16_t sum = low ^ ((p ^ add) & tops);
    const uint16_t carries = ((p & add) | ((p | add) & ~sum)) & tops;
    // A carry at a field's top bit t becomes ones over the field: 2^(t+1)
    // minus 2^(t-width+1), wrapping for red at the top of a 5-6-5 pixel.
    const uint16_t redBlue = carries & redBlueTops;
    const uint16_t green = carries & greenTop;
    const uint16_t fill = static_cast<uint16_t>(((redBlue << 1) - (redBlue >> 4)) |
                                                ((green << 1) - (green >> (GreenBits - 1))));
    Store16(pixels + 2 * i, sum | fill);
  }
}

ROW_LOOP uint8_t AddSaturated(uint8_t a, uint8_t b) {
  const uint8_t sum = static_cast<uint8_t>(a + b);
  return sum < a ? 255 : sum;
}

ROW_LOOP void Add32Row(uint8_t* pixels, int count, uint32_t add) {
  uint8_t addBytes[4];
  std::memcpy(addBytes, &add, 4);
  for (int i = 0; i < 4 * count; i += 4)
    for (int k = 0; k < 4; ++k) pixels[i + k] = AddSaturated(pixels[i + k], addBytes[k]);
}

// A field's blend stays below 2^16 (63 x 256 at most), so the products fit
// 16-bit lanes: twice the pixels per vector of 32-bit arithmetic.
ROW_LOOP uint16_t BlendField(uint16_t to, uint16_t from, uint16_t keep, uint16_t take) {
  return static_cast<uint16_t>(static_cast<uint16_t>(to * keep + from * take) >> 8);
}

template <int GreenBits>
ROW_LOOP void Blend16Row(uint8_t* to, const uint8_t* from, int count, int alpha) {
  constexpr int redShift = kRedShift<GreenBits>;
  constexpr uint16_t greenField = (1u << GreenBits) - 1;
  const uint16_t take = static_cast<uint16_t>(alpha), keep = static_cast<uint16_t>(256 - alpha);
  for (int i = 0; i < count; ++i) {
    const uint16_t s = Load16(from + 2 * i), d = Load16(to + 2 * i);
    const uint16_t blue = BlendField(d & 31, s & 31, keep, take);
    const uint16_t green = BlendField(d >> 5 & greenField, s >> 5 & greenField, keep, take);
    const uint16_t red = BlendField(d >> redShift & 31, s >> redShift & 31, keep, take);
    Store16(to + 2 * i, static_cast<uint16_t>(red << redShift | green << 5 | blue));
  }
}

ROW_LOOP void Blend32Row(uint8_t* to, const uint8_t* from, int count, int alpha) {
  const uint16_t take = static_cast<uint16_t>(alpha), keep = static_cast<uint16_t>(256 - alpha);
  for (int i = 0; i < 4 * count; ++i) to[i] = static_cast<uint8_t>(BlendField(to[i], from[i], keep, take));
}

constexpr CPixelRows kPortable = {
    &WidenRow<6>, &WidenRow<5>, &NarrowRow<6>, &NarrowRow<5>, &Keyed16Row,
    &Keyed32Row,  &Add16Row<6>, &Add16Row<5>,  &Add32Row,  &Blend16Row<6>,
    &Blend16Row<5>, &Blend32Row,
};

#if defined(__x86_64__) || defined(__i386__)

// One loop built for AVX2: the loop inlines into a function compiled for it.
template <class Function>
struct CAvx2Build;

template <class... Args>
struct CAvx2Build<void (*)(Args...)> {
  template <void (*Loop)(Args...)>
  [[gnu::target("avx2")]] static void Run(Args... args) {
    Loop(args...);
  }
};

template <auto Loop>
constexpr auto Avx2 = &CAvx2Build<decltype(Loop)>::template Run<Loop>;

constexpr CPixelRows kAvx2 = {
    Avx2<&WidenRow<6>>, Avx2<&WidenRow<5>>, Avx2<&NarrowRow<6>>, Avx2<&NarrowRow<5>>, Avx2<&Keyed16Row>,
    Avx2<&Keyed32Row>,  Avx2<&Add16Row<6>>, Avx2<&Add16Row<5>>,  Avx2<&Add32Row>,  Avx2<&Blend16Row<6>>,
    Avx2<&Blend16Row<5>>, Avx2<&Blend32Row>,
};

#endif

}  // namespace

const CPixelRows& PortablePixelRows() { return kPortable; }

const CPixelRows* Avx2PixelRows() {
#if defined(__x86_64__) || defined(__i386__)
  return plat::HasAvx2() ? &kAvx2 : nullptr;
#else
  return nullptr;
#endif
}

const CPixelRows& PixelRows() {
  static const CPixelRows& chosen = Avx2PixelRows() ? *Avx2PixelRows() : kPortable;
  return chosen;
}
