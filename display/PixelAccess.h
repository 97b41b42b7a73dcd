#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// Pixel reads and writes by byte size, for the per-pixel loops of the
// blitters and drawing routines. 24-bit pixels are three bytes, low byte
// first; 16- and 32-bit pixels may sit at any address.
template <int Bytes>
inline uint32_t ReadPixel(const uint8_t* at) {
  if constexpr (Bytes == 1) {
    return *at;
  } else if constexpr (Bytes == 2) {
    uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
  } else if constexpr (Bytes == 3) {
    return at[0] | at[1] << 8 | static_cast<uint32_t>(at[2]) << 16;
  } else {
    static_assert(Bytes == 4);
    uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
  }
}

template <int Bytes>
inline void WritePixel(uint8_t* at, uint32_t value) {
  if constexpr (Bytes == 1) {
    *at = static_cast<uint8_t>(value);
  } else if constexpr (Bytes == 2) {
    const uint16_t word = static_cast<uint16_t>(value);
    std::memcpy(at, &word, 2);
  } else if constexpr (Bytes == 3) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
  } else {
    static_assert(Bytes == 4);
    std::memcpy(at, &value, 4);
  }
}

template <int Bytes>
using PixelSize = std::integral_constant<int, Bytes>;

// Calls `body(PixelSize<n>{})` for a pixel size of 1 to 4 bytes, so that the
// loop inside is compiled once per size; false for any other size.
template <class Body>
inline bool WithPixelSize(int bytes, Body&& body) {
  switch (bytes) {
    case 1: body(PixelSize<1>{}); return true;
    case 2: body(PixelSize<2>{}); return true;
    case 3: body(PixelSize<3>{}); return true;
    case 4: body(PixelSize<4>{}); return true;
    default: return false;
  }
}
