#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "video/IxTables.h"

namespace ix {

// The coefficient stream: 4-bit nibbles, each byte's low nibble first. Reads
// stop at the stream's end instead of running past the payload.
class CNibbleReader {
 public:
  CNibbleReader(const uint8_t* bytes, size_t byteCount) : m_bytes(bytes), m_end(byteCount * 2) {}

  bool Next(int& nibble) {
    if (m_at >= m_end) return false;
    const uint8_t byte = m_bytes[m_at >> 1];
    nibble = (m_at & 1) ? byte >> 4 : byte & 0x0F;
    ++m_at;
    return true;
  }
  size_t Position() const { return m_at; }

 private:
  const uint8_t* m_bytes;
  size_t m_end;
  size_t m_at = 0;
};

// One intra block's dequantised coefficients, natural order, Y, Cb and Cr,
// each with its mask: bits 0-7 the columns, bits 8-15 the rows that hold
// coded coefficients.
struct CoefficientBlocks {
  std::array<std::array<int32_t, 64>, 3> block;
  std::array<uint16_t, 3> mask;
};

// Reads the three coefficient blocks of one intra block. False when the
// stream ends early or a token runs past the end of a block; the blocks then
// hold what was read.
bool ReadCoefficientBlocks(CNibbleReader& stream, const QualityTables& tables, CoefficientBlocks& out);

}  // namespace ix
