#pragma once

#include <bit>
#include <cstdint>

// Table-driven square root and inverse square root for per-vertex work of the
// software renderer: one table read and integer work on the float's bits, with
// about 11 bits of precision. The input's 12 lowest mantissa bits are ignored.
extern uint16_t SqrtTable[4096];
extern uint16_t InvSqrtTable[4096];

inline uint32_t SqrtTableIndex(uint32_t bits) { return (bits >> 12) & 0xFFF; }

// Non-negative finite inputs only; 0 gives 0.
inline float FastSqrt(float x) {
  if (x == 0.0f) return 0.0f;
  const uint32_t b = std::bit_cast<uint32_t>(x);
  const uint32_t bits =
      (uint32_t{SqrtTable[SqrtTableIndex(b)]} << 7) | (((b + 0x3F800000u) >> 1) & 0x7F800000u);
  return std::bit_cast<float>(bits);
}

inline float FastInverseSqrt(float x) {
  if (x == 0.0f) return 0.0f;
  const uint32_t b = std::bit_cast<uint32_t>(x);
  const uint32_t bits = (uint32_t{InvSqrtTable[SqrtTableIndex(b)]} << 7) |
                        ((0x5F000000u - (b >> 23) * 0x400000u) & 0xFF800000u);
  return std::bit_cast<float>(bits);
}
