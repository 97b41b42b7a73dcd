#pragma once

#include <cstdint>

// The IX payload's stream numbers: little-endian, 2 to 4 bytes, read byte by
// byte so that no alignment is assumed.
inline uint32_t ReadLittleEndian(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}
