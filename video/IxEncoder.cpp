/*
 * Turns an RGB picture into a payload that the decoder can read. Each 8x8 block becomes either a
 * skip, when it equals the same block of the previous picture, or an intra block that is converted
 * to three colour planes, transformed, quantised and written as tokens. The writer collects codes,
 * displacement words, spiral indices and nibbles separately, and Finish joins them behind the
 * header.
 */
#include "video/IxEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "video/IxTables.h"

// Bits fill each 32-bit word from the top, with a new word opened only when a bit needs it.
// Code(0b110, 3) on a fresh writer leaves 0xC0000000.
void CIxPayloadWriter::Code(uint32_t bits, int count) {
  for (int i = count - 1; i >= 0; --i) {
    if (m_codeBits % 32 == 0) m_codeWords.push_back(0);
    m_codeWords.back() |= ((bits >> i) & 1u) << (31 - m_codeBits % 32);
    ++m_codeBits;
  }
}

void CIxPayloadWriter::Word(uint16_t word) { m_words.U16(word); }

// Every first index of a pair opens three bytes and the second fills their upper 12 bits: 0x234
// then 0xAB1 gives 34 12 AB. An unpaired last index leaves those bits zero.
void CIxPayloadWriter::Spiral(int index) {
  if (m_spiralCount++ % 2 == 0) {
    m_spiral.push_back(static_cast<uint8_t>(index));
    m_spiral.push_back(static_cast<uint8_t>(index >> 8 & 0x0F));
    m_spiral.push_back(0);
    return;
  }
  uint8_t* pair = &m_spiral[m_spiral.size() - 2];
  pair[0] = static_cast<uint8_t>(pair[0] | (index & 0x0F) << 4);
  pair[1] = static_cast<uint8_t>(index >> 4);
}

void CIxPayloadWriter::Nibble(int nibble) {
  if (m_nibbleCount++ % 2 == 0) {
    m_nibbles.push_back(static_cast<uint8_t>(nibble & 0x0F));
  } else {
    m_nibbles.back() = static_cast<uint8_t>(m_nibbles.back() | (nibble & 0x0F) << 4);
  }
}

void CIxPayloadWriter::SignedByte(int value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  Nibble(byte >> 4);
  Nibble(byte & 0x0F);
}

std::vector<uint8_t> CIxPayloadWriter::Finish(int32_t kindAndQuality) const {
  CByteWriter out;
  out.I32(kindAndQuality);
  // Holds the places of five offsets, each patched once the position is known. The last one marks
  // the end of the nibbles, which the decoder needs as a limit.
  out.Zeros(20);
  auto startHere = [&](size_t field) { out.PatchU32(field, static_cast<uint32_t>(out.Size())); };
  startHere(4);
  for (uint32_t word : m_codeWords) out.U32(word);
  startHere(8);
  out.Bytes(m_words.Data());
  startHere(12);
  out.Bytes(m_spiral.data(), m_spiral.size());
  startHere(16);
  out.Bytes(m_nibbles.data(), m_nibbles.size());
  startHere(20);
  return std::vector<uint8_t>(out.Data().begin(), out.Data().end());
}

namespace {

using Block = std::array<double, 64>;

// The baseline forward transform: F(u, v) = C(u) C(v) / 4 x the cosine sum.
std::array<double, 64> ForwardTransform(const Block& samples) {
  static const std::array<double, 64> cosines = [] {
    std::array<double, 64> c{};
    const double pi = std::acos(-1.0);
    for (int u = 0; u < 8; ++u) {
      for (int x = 0; x < 8; ++x) c[u * 8 + x] = std::cos((2 * x + 1) * u * pi / 16) * (u == 0 ? std::sqrt(0.5) : 1.0);
    }
    return c;
  }();
  std::array<double, 64> out{};
  for (int u = 0; u < 8; ++u) {
    for (int v = 0; v < 8; ++v) {
      double sum = 0;
      for (int y = 0; y < 8; ++y) {
        // Here u is the vertical frequency and v the horizontal one, giving the natural row-by-row
        // order that kZigzag indexes. A flat block of 10 yields 80 at position 0 and zero
        // elsewhere, apart from rounding.
        for (int x = 0; x < 8; ++x) sum += samples[y * 8 + x] * cosines[u * 8 + y] * cosines[v * 8 + x];
      }
      out[u * 8 + v] = sum / 4;
    }
  }
  return out;
}

// Writes the tokens of one block: the DC literal, then runs of zeros and
// values, ended by token 0 unless the last value sits at position 63.
void WriteBlock(CIxPayloadWriter& out, const std::array<int, 64>& levels) {
  out.SignedByte(levels[0]);
  // Trailing zeros are dropped; if nothing but the DC value remains, the block is that literal and
  // token 0.
  int last = 63;
  while (last > 0 && levels[last] == 0) --last;
  int k = 1;
  while (k <= last) {
    int zeros = 0;
    while (levels[k + zeros] == 0) ++zeros;
    const int value = levels[k + zeros];
    k += zeros;
    // Runs longer than a value token carries go out as 5-zero and 1-zero tokens.
    while (zeros > 3) {
      // Brings the run down to at most 3. Nine zeros before a 1 go out as token 1 (five), token 14
      // (one) and token 6 (three zeros and +1).
      out.Nibble(zeros >= 5 ? 1 : 14);
      zeros -= zeros >= 5 ? 5 : 1;
    }
    if ((value == 1 || value == -1) && zeros >= 1) {
      out.Nibble(2 * zeros + (value < 0 ? 1 : 0));  // tokens 2-7: 1-3 zeros, then +1 or -1
    } else {
      for (; zeros > 0; --zeros) out.Nibble(14);
      if (value >= -8 && value <= 8) {
        out.Nibble(11);
        // Zero needs no code, since the run has consumed it, so 1 to 8 map to 0 to 7 and -8 to -1
        // map to 8 to 15. For example, 5 becomes 4 and -3 becomes 13.
        out.Nibble(value > 0 ? value - 1 : value + 16);
      } else {
        out.Nibble(15);
        out.SignedByte(value);
      }
    }
    ++k;
  }
  // After a value at position 63 the reader leaves the block by itself; an extra 0 would be taken
  // as the start of the next block.
  if (k < 64) out.Nibble(0);
}

void EncodeIntraBlock(CIxPayloadWriter& out, const uint8_t* rgb, int width, int bx, int by,
                      const std::array<std::array<int32_t, 64>, 2>& quantisers) {
  std::array<Block, 3> planes{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint8_t* p = rgb + ((by + y) * width + bx + x) * 3;
      // The inverse of the decoder's colour conversion.
      const double luma = 0.3 * p[0] + 0.6 * p[1] + 0.1 * p[2];
      planes[0][y * 8 + x] = luma - 128;
      planes[1][y * 8 + x] = (p[2] - luma) / 2;
      planes[2][y * 8 + x] = (p[0] - luma) / 1.6;
    }
  }
  for (int c = 0; c < 3; ++c) {
    const std::array<double, 64> coefficients = ForwardTransform(planes[c]);
    std::array<int, 64> levels{};
    for (int k = 0; k < 64; ++k) {
      const int p = ix::kZigzag[k];
      // Levels are in zigzag order but coefficients and quantisers in natural order, hence the two
      // indices. The clamp keeps each level within the signed byte that a literal can carry.
      levels[k] = std::clamp(static_cast<int>(std::lround(coefficients[p] / quantisers[c == 0 ? 0 : 1][p])), -128, 127);
    }
    WriteBlock(out, levels);
  }
}

bool SameBlock(const uint8_t* a, const uint8_t* b, int width, int bx, int by) {
  for (int y = 0; y < 8; ++y) {
    const size_t at = (static_cast<size_t>(by + y) * width + bx) * 3;
    // 24 bytes are eight pixels of three bytes. The match must be exact.
    if (std::memcmp(a + at, b + at, 24) != 0) return false;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> IxEncodeFrame(const uint8_t* rgb, int width, int height, int quality, const uint8_t* previousRgb) {
  // Quality must stay above zero because its sign marks the frame kind, and a negated zero would
  // read as an inter frame.
  quality = std::clamp(quality, 1, 100);
  const std::array<std::array<int32_t, 64>, 2> quantisers = {ix::Quantisers(ix::kLumaBase, quality),
                                                             ix::Quantisers(ix::kChromaBase, quality)};
  CIxPayloadWriter out;
  for (int by = 0; by < height; by += 8) {
    for (int bx = 0; bx < width; bx += 8) {
      if (previousRgb && SameBlock(rgb, previousRgb, width, bx, by)) {
        out.Code(0b110, 3);  // skip
        continue;
      }
      // The same three bits mean different things by frame kind: 110 is a skip in an inter frame
      // but intra in a key frame.
      out.Code(previousRgb ? 0b011 : 0b110, 3);  // intra block
      EncodeIntraBlock(out, rgb, width, bx, by, quantisers);
    }
  }
  return out.Finish(previousRgb ? quality : -quality);
}
