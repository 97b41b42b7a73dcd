#include "display/PixelRows.h"

#include <algorithm>
#include <cstring>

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

// Each channel added and clamped in its own 16-bit lane.
template <int GreenBits>
ROW_LOOP void Add16Row(uint8_t* pixels, int count, int r, int g, int b) {
  constexpr int redShift = kRedShift<GreenBits>;
  constexpr uint16_t greenMax = (1u << GreenBits) - 1;
  const uint16_t addRed = static_cast<uint16_t>(r & 31);
  const uint16_t addGreen = static_cast<uint16_t>((g & 31) << (GreenBits - 5));
  const uint16_t addBlue = static_cast<uint16_t>(b & 31);
  for (int i = 0; i < count; ++i) {
    const uint16_t p = Load16(pixels + 2 * i);
    const uint16_t red = std::min<uint16_t>(31, static_cast<uint16_t>((p >> redShift & 31) + addRed));
    const uint16_t green = std::min<uint16_t>(greenMax, static_cast<uint16_t>((p >> 5 & greenMax) + addGreen));
    const uint16_t blue = std::min<uint16_t>(31, static_cast<uint16_t>((p & 31) + addBlue));
    Store16(pixels + 2 * i, static_cast<uint16_t>(red << redShift | green << 5 | blue));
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

constexpr CPixelRows kPortable = {
    &WidenRow<6>, &WidenRow<5>, &NarrowRow<6>, &NarrowRow<5>, &Keyed16Row,
    &Keyed32Row,  &Add16Row<6>, &Add16Row<5>,  &Add32Row,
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
    Avx2<&Keyed32Row>,  Avx2<&Add16Row<6>>, Avx2<&Add16Row<5>>,  Avx2<&Add32Row>,
};

bool HasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

#else

bool HasAvx2() { return false; }

#endif

}  // namespace

const CPixelRows& PortablePixelRows() { return kPortable; }

const CPixelRows* Avx2PixelRows() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool present = HasAvx2();
  return present ? &kAvx2 : nullptr;
#else
  return nullptr;
#endif
}

const CPixelRows& PixelRows() {
  static const CPixelRows& chosen = Avx2PixelRows() ? *Avx2PixelRows() : kPortable;
  return chosen;
}
