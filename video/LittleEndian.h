#pragma once

#include <cstdint>

// Numbers of the movie format and the IX payload: little-endian, 1 to 4
// bytes, read and written byte by byte so that no alignment is assumed.
inline uint32_t ReadLittleEndian(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

inline void WriteLittleEndian(uint8_t* p, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}
