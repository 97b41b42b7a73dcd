#include "math3d/SqrtTables.h"

#include <cmath>

uint16_t SqrtTable[4096];
uint16_t InvSqrtTable[4096];

namespace {

uint16_t MantissaTop16(float value) {
  return static_cast<uint16_t>((std::bit_cast<uint32_t>(value) >> 7) & 0xFFFF);
}

// Entries 2048..4095 sample [1, 2) (odd biased exponents), entries 0..2047
// sample [2, 4) (even biased exponents): the exponent's lowest bit is bit 11
// of the index.
struct CSqrtTableBuilder {
  CSqrtTableBuilder() {
    for (uint32_t k = 0; k < 2048; ++k) {
      const double x1 = std::bit_cast<float>(0x3F800000u | (k << 12));
      const double x2 = std::bit_cast<float>(0x40000000u | (k << 12));
      SqrtTable[2048 + k] = MantissaTop16(static_cast<float>(std::sqrt(x1)));
      SqrtTable[k] = MantissaTop16(static_cast<float>(std::sqrt(x2)));
      InvSqrtTable[2048 + k] = MantissaTop16(static_cast<float>(1.0 / std::sqrt(x1)));
      InvSqrtTable[k] = MantissaTop16(static_cast<float>(1.0 / std::sqrt(x2)));
    }
    // 1/sqrt of an exact power of four has an exponent one above the rest of
    // its half of the table: mantissa 0 would read as half the true value,
    // all ones reads as 1 - 2^-16 of it.
    InvSqrtTable[2048] = 0xFFFF;
  }
};

const CSqrtTableBuilder s_builder;

}  // namespace
