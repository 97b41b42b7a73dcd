#include "video/IxCoefficients.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ix {

namespace {

[[gnu::always_inline]] inline int SmallValue(int code) {
  static constexpr int kValues[4] = {1, 2, -2, -1};
  return kValues[code & 3];
}

[[gnu::always_inline]] inline int MediumValue(int nibble) { return nibble < 8 ? nibble + 1 : nibble - 16; }

// Places values at increasing zigzag positions of one block.
class CBlockWriter {
 public:
  CBlockWriter(std::array<int32_t, 64>& block, uint16_t& mask, const Dequantisers& d)
      : m_block(block), m_mask(mask), m_d(d) {}

  [[gnu::always_inline]] bool Value(int v) {
    if (m_k >= 64) return false;
    const int p = kZigzag[m_k];
    m_block[p] = v * m_d.factor[m_k];
    m_mask |= static_cast<uint16_t>(1u << (p & 7) | 1u << (8 + (p >> 3)));
    ++m_k;
    return true;
  }
  void Zeros(int n) { m_k += n; }
  int K() const { return m_k; }

 private:
  std::array<int32_t, 64>& m_block;
  uint16_t& m_mask;
  const Dequantisers& m_d;
  int m_k = 0;
};

[[gnu::always_inline]] inline bool SignedByte(CNibbleReader& stream, int& value) {
  int high, low;
  if (!stream.Next(high) || !stream.Next(low)) return false;
  value = static_cast<int8_t>(high << 4 | low);
  return true;
}

[[gnu::always_inline]] inline bool SmallValues(CNibbleReader& stream, CBlockWriter& out, int count) {
  for (int i = 0; i < count; i += 2) {
    int nibble;
    if (!stream.Next(nibble) || !out.Value(SmallValue(nibble >> 2))) return false;
    if (i + 1 < count && !out.Value(SmallValue(nibble))) return false;
  }
  return true;
}

[[gnu::always_inline]] inline bool MediumValues(CNibbleReader& stream, CBlockWriter& out, int count) {
  for (int i = 0; i < count; ++i) {
    int nibble;
    if (!stream.Next(nibble) || !out.Value(MediumValue(nibble))) return false;
  }
  return true;
}

// Carries out one token; `ended` is set by the end-of-block token.
[[gnu::always_inline]] inline bool Token(CNibbleReader& stream, CBlockWriter& out, int token, bool& ended) {
  int operand, literal;
  switch (token) {
    case 0:
      ended = true;
      return true;
    case 1:
    case 14:
      out.Zeros(token == 1 ? 5 : 1);
      return out.K() < 64;  // a zero run never ends a block
    case 2: case 3: case 4: case 5: case 6: case 7:
      out.Zeros((token - 2) / 2 + 1);
      return out.Value(token & 1 ? -1 : 1);
    case 8:
    case 9:
      if (!stream.Next(operand)) return false;
      out.Zeros((operand >> 2) + 1);
      if (out.K() >= 64) return false;
      return token == 8 ? SmallValues(stream, out, (operand & 3) + 2) : MediumValues(stream, out, (operand & 3) + 1);
    case 10:
      return SmallValues(stream, out, 2);
    case 11: case 12: case 13:
      return MediumValues(stream, out, token - 10);
    default:  // 15
      return SignedByte(stream, literal) && out.Value(literal);
  }
}

// Tokens 1 to 7 and 14: a run of zeros, then (2 to 7) a value of one.
struct Run {
  int8_t zeros, value;
};
constexpr Run kRuns[16] = {{0, 0},  {5, 0}, {1, 1}, {1, -1}, {2, 1}, {2, -1}, {3, 1}, {3, -1},
                           {0, 0},  {0, 0}, {0, 0}, {0, 0},  {0, 0}, {0, 0},  {1, 0}, {0, 0}};
constexpr unsigned kRunTokens = 0b0100'0000'1111'1110;

[[gnu::always_inline]] inline bool ReadBlock(CNibbleReader& stream, const Dequantisers& d, std::array<int32_t, 64>& block, uint16_t& mask) {
  CBlockWriter out(block, mask, d);
  int dc;
  if (!SignedByte(stream, dc)) return false;
  out.Value(dc);
  for (;;) {
    int token;
    if (!stream.Next(token)) return false;
    if (kRunTokens >> token & 1) {
      // The most frequent tokens take a table and one branch rather than
      // the jump of the switch.
      const Run run = kRuns[token];
      out.Zeros(run.zeros);
      if (run.value == 0 ? out.K() >= 64 : !out.Value(run.value)) return false;  // a zero run never ends a block
    } else {
      bool ended = false;
      if (!Token(stream, out, token, ended)) return false;
      if (ended) return true;
    }
    if (out.K() == 64) return true;
  }
}

// Clears the three blocks with plain vector stores: a fill becomes a string
// instruction whose start-up costs more than the whole clear.
void ClearBlocks(CoefficientBlocks& out) {
#if defined(__SSE2__)
  for (std::array<int32_t, 64>& block : out.block) {
    for (int i = 0; i < 64; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(block.data() + i), _mm_setzero_si128());
  }
#else
  for (std::array<int32_t, 64>& block : out.block) block.fill(0);
#endif
  out.mask = {};
}

}  // namespace

// The reader is worked on as a local copy, so that its cursor stays in a
// register through the three blocks.
bool ReadCoefficientBlocks(CNibbleReader& stream, const QualityTables& tables, CoefficientBlocks& out) {
  ClearBlocks(out);
  CNibbleReader reader = stream;
  const bool read = ReadBlock(reader, tables.luma, out.block[0], out.mask[0]) &&
                    ReadBlock(reader, tables.chroma, out.block[1], out.mask[1]) &&
                    ReadBlock(reader, tables.chroma, out.block[2], out.mask[2]);
  stream = reader;
  return read;
}

}  // namespace ix
