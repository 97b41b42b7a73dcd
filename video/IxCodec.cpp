/*
 * Decodes one frame payload straight into the target picture, one 8x8 block at a time. Bits from
 * the code stream choose how each block is split and where each part comes from: the reference
 * picture, pixels already written to the target, or transformed coefficients. The other streams
 * supply displacements and coefficient tokens, each through its own cursor, so the order of reads
 * is part of the format. A false from any step passes up through the && chains and ends the frame.
 * SetOutputFormat must have accepted a size before a frame can decode, and the free functions at
 * the end share one decoder.
 */
#include "video/IxCodec.h"

#include <cstring>

#include "base/ByteReader.h"
#include "video/IxCoefficients.h"
#include "video/LittleEndian.h"
#include "video/IxTables.h"

namespace {

// A region of the 8x8 block being decoded: offset inside it and size.
struct Region {
  int x, y, w, h;
};

constexpr Region kBlock{0, 0, 8, 8};
constexpr Region kQuadrants[4] = {{0, 0, 4, 4}, {4, 0, 4, 4}, {0, 4, 4, 4}, {4, 4, 4, 4}};

// One of the payload's streams: a cursor that never passes the payload.
class CStream {
 public:
  CStream(const uint8_t* payload, size_t size, uint32_t start) : m_payload(payload), m_size(size), m_at(start) {}
  // The start offset comes from the payload and may be any value, so it is compared first; only
  // then can the unsigned subtraction not wrap. On failure neither the cursor nor the value
  // changes.
  bool Take(int bytes, uint32_t& value) {
    if (m_at > m_size || m_size - m_at < static_cast<size_t>(bytes)) return false;
    value = ReadLittleEndian(m_payload + m_at, bytes);
    m_at += bytes;
    return true;
  }

 private:
  const uint8_t* m_payload;
  size_t m_size;
  size_t m_at;
};

// Copies a w x h destination region from a source region read in one of the
// eight orientations; orientations 4-7 read a source of the swapped shape.
template <int kBpp>
void CopyOriented(uint8_t* dst, const uint8_t* src, int pitch, int w, int h, int orientation) {
  if (orientation == 0) {
    // Source and destination may overlap within a row when a block copies from its own picture,
    // which memmove allows and memcpy does not.
    for (int j = 0; j < h; ++j) std::memmove(dst + j * pitch, src + j * pitch, w * kBpp);
    return;
  }
  // Pixels are written row by row, left to right. With an overlapping source in the same picture,
  // later pixels read earlier results, so the loop order affects the output.
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      int a, b;
      switch (orientation) {
        case 1: a = w - 1 - i, b = j; break;
        case 2: a = i, b = h - 1 - j; break;
        case 3: a = w - 1 - i, b = h - 1 - j; break;
        // From here on the source column follows j and the source row follows i. For w = 4, h = 2
        // and orientation 7, destination pixel (3, 1) reads source column 1, row 3, inside a
        // source 2 wide and 4 high.
        case 4: a = h - 1 - j, b = w - 1 - i; break;
        case 5: a = j, b = w - 1 - i; break;
        case 6: a = h - 1 - j, b = i; break;
        default: a = j, b = i; break;
      }
      std::memcpy(dst + j * pitch + i * kBpp, src + b * pitch + a * kBpp, kBpp);
    }
  }
}

}  // namespace

// The state of one frame's decode: stream cursors, the bit reservoir, the
// spiral pairing and the block being decoded. Every step that would leave the
// format gives false, which stops the frame.
class CIxFrame {
 public:
  // Reads the 24-byte header without a check of its own; DecodeFrame rejects shorter payloads
  // first. The sign of field 0 marks a key frame, and its magnitude is the quality.
  CIxFrame(const CIxDecoder& codec, const uint8_t* payload, size_t size, const uint8_t* reference, uint8_t* target)
      : m_codec(codec),
        m_reference(reference),
        m_target(target),
        m_codes(payload, size, LoadLe32(payload + 4)),
        m_words(payload, size, LoadLe32(payload + 8)),
        m_spiral(payload, size, LoadLe32(payload + 12)),
        m_coefficients(CoefficientStream(payload, size)),
        m_tables(ix::MakeQualityTables(Quality(payload))),
        m_key(static_cast<int32_t>(LoadLe32(payload)) < 0) {}

  bool Decode() {
    // Raster order matters: copies from the target rely on the blocks above and to the left being
    // finished.
    for (m_y = 0; m_y < m_codec.m_height; m_y += 8) {
      for (m_x = 0; m_x < m_codec.m_width; m_x += 8) {
        if (!(m_key ? KeyBlock() : InterBlock())) return false;
      }
    }
    return true;
  }

 private:
  static int Quality(const uint8_t* payload) {
    // Widened to 64 bits so that even the most negative field can be negated. -75 gives 75, 250 is
    // cut to 100, and 0 is left for Quantisers to raise to 1.
    const int64_t field = static_cast<int32_t>(LoadLe32(payload));
    return static_cast<int>(std::min<int64_t>(field < 0 ? -field : field, 100));
  }

  static ix::CNibbleReader CoefficientStream(const uint8_t* payload, size_t size) {
    // The end is cut to the payload size, so an accepted start also lies inside the payload. A
    // start past the end gives an empty reader, and the frame then fails only if it meets an intra
    // block.
    const size_t start = LoadLe32(payload + 16), end = std::min<size_t>(LoadLe32(payload + 20), size);
    return start <= end ? ix::CNibbleReader(payload + start, end - start) : ix::CNibbleReader(payload, 0);
  }

  // Block codes come from 32-bit words, most significant bit first.
  bool Bit(int& bit) {
    // Refills only when a bit is wanted, so a frame whose last code ends exactly on a word
    // boundary needs no further word.
    if (m_bitsLeft == 0) {
      if (!m_codes.Take(4, m_reservoir)) return false;
      m_bitsLeft = 32;
    }
    --m_bitsLeft;
    bit = (m_reservoir >> m_bitsLeft) & 1;
    return true;
  }

  // The first bit read becomes the highest: 1, 1, 0 gives 6. Callers join this with && so that the
  // value is used only after a complete read.
  bool Bits(int count, int& value) {
    value = 0;
    for (int i = 0, bit; i < count; ++i) {
      if (!Bit(bit)) return false;
      value = value << 1 | bit;
    }
    return true;
  }

  uint8_t* Destination(const Region& r) const {
    return m_target + static_cast<size_t>(m_y + r.y) * m_codec.m_pitch + static_cast<size_t>(m_x + r.x) * m_codec.m_bytesPerPixel;
  }

  // Copies region r from the source region whose top-left pixel is (column,
  // row) of `picture`, after checking that every byte it reads lies in it.
  bool Copy(const Region& r, const uint8_t* picture, int64_t column, int64_t row, int orientation) const {
    // A null reference fails only when a block copies from it; intra blocks and copies from the
    // target still work.
    if (!picture) return false;
    const int bpp = m_codec.m_bytesPerPixel, pitch = m_codec.m_pitch;
    const int sourceWidth = orientation < 4 ? r.w : r.h, sourceRows = orientation < 4 ? r.h : r.w;
    const int64_t start = row * pitch + column * bpp;
    const int64_t last = start + int64_t(sourceRows - 1) * pitch + int64_t(sourceWidth) * bpp;
    // The limits are tested on the byte span, not on columns. Rows touch each other, so with a
    // pitch of 32 and 2-byte pixels, column -1 of row 1 starts at byte 30, the last pixel of row
    // 0. The value of last is one past the final byte read.
    if (start < 0 || last > int64_t(m_codec.m_height) * pitch) return false;
    if (bpp == 4) {
      CopyOriented<4>(Destination(r), picture + start, pitch, r.w, r.h, orientation);
    } else {
      CopyOriented<2>(Destination(r), picture + start, pitch, r.w, r.h, orientation);
    }
    return true;
  }

  bool Skip(const Region& r) const { return Copy(r, m_reference, m_x + r.x, m_y + r.y, 0); }

  // Three bytes hold two 12-bit indices, low one first: 34 12 AB in hexadecimal gives 0x234 now
  // and 0xAB1 for the next spiral copy. That next copy may have another shape or be in a later
  // block, so the spare index lives in the frame state. Twelve bits cannot exceed the 4096-entry
  // table.
  bool SpiralCopy(const Region& r) {
    uint32_t index;
    if (m_pairedIndex >= 0) {
      index = static_cast<uint32_t>(m_pairedIndex);
      m_pairedIndex = -1;
    } else {
      uint32_t triple;
      if (!m_spiral.Take(3, triple)) return false;
      index = triple & 0xFFF;
      m_pairedIndex = static_cast<int>(triple >> 12);
    }
    const auto [dx, dy] = m_codec.SpiralEntry(static_cast<int>(index));
    return Copy(r, m_reference, int64_t(m_x) + r.x + dx, int64_t(m_y) + r.y + dy, 0);
  }

  // Long copies place their source from the enclosing 8x8 block, whichever
  // part of it they fill; the column wraps around the picture once.
  bool LongCopy(const Region& r, int orientationBits) {
    uint32_t word;
    if (!m_words.Take(2, word)) return false;
    const int d = word & 0x7F, h = (word >> 7) & 0xFF;
    const bool high = word >> 15;
    // The horizontal displacement runs from +128 down to -127. In a picture 320 wide, block column
    // 8 with h = 200 gives -64, which wraps to 256.
    int64_t column = int64_t(m_x) - h + 128;
    if (column < 0) column += m_codec.m_width;
    else if (column >= m_codec.m_width) column -= m_codec.m_width;
    // One wrap is not enough in narrow pictures: width 64, block column 0 and h = 0 give 128, then
    // 64, which is refused.
    if (column < 0 || column >= m_codec.m_width) return false;
    const bool fromCurrent = m_key || high;
    // The word's top bit has two roles. In a key frame it completes the orientation, so code bits
    // 2 with a top bit of 1 give 5; in an inter frame the code carries all three orientation bits
    // and the top bit selects the picture.
    const int orientation = m_key ? orientationBits * 2 + high : orientationBits;
    // In the reference the row lies 64 below to 63 above the block. In the current picture it
    // starts level with the block and goes up by d, shifted 4 down for parts smaller than the
    // whole block.
    const int64_t row = fromCurrent ? int64_t(m_y) - d + (r.w == 8 && r.h == 8 ? 0 : 4) : int64_t(m_y) - d + 64;
    return Copy(r, fromCurrent ? m_target : m_reference, column, row, orientation);
  }

  // Short copies take their source from a window around the block's top-left.
  bool ShortCopy(const Region& r) {
    uint32_t word;
    if (!m_words.Take(2, word)) return false;
    const int n = word & 0xFFF, orientation = (word >> 12) & 7;
    // The same 12 bits split differently for each picture. With n = 193 the reference displacement
    // is (30, 28), while the current picture gives (-2, 5). A key frame ignores bit 15.
    if (!m_key && !(word >> 15)) return Copy(r, m_reference, int64_t(m_x) + 31 - n % 64, int64_t(m_y) + 31 - n / 64, orientation);
    return Copy(r, m_target, int64_t(m_x) + 63 - n % 128, int64_t(m_y) + 6 - n / 128, orientation);
  }

  bool Intra() {
    ix::CoefficientBlocks blocks;
    // The transform and the conversion run only after all three components are read, so a failed
    // read leaves this block's target pixels as they were.
    if (!ix::ReadCoefficientBlocks(m_coefficients, m_tables, blocks)) return false;
    for (int c = 0; c < 3; ++c) ix::InverseTransform(blocks.block[c], blocks.mask[c]);
    ix::ConvertBlock(m_codec.m_format, blocks.block, Destination(kBlock), m_codec.m_pitch);
    return true;
  }

  // Inter frames.
  bool InterBlock() {
    // Codes: 00 spiral, 010 long copy with three orientation bits, 011 intra, 100 two 8x4 halves,
    // 101 two 4x8 halves, 110 skip, 1110 four quadrants.
    int code;
    if (!Bits(2, code)) return false;
    if (code == 0) return SpiralCopy(kBlock);
    if (code == 1) {
      int bit, m;
      if (!Bit(bit)) return false;
      return bit ? Intra() : Bits(3, m) && LongCopy(kBlock, m);
    }
    if (code == 2) {
      int bit;
      if (!Bit(bit)) return false;
      // The first half takes everything it needs from the streams before the second begins;
      // swapping them would misread both.
      return bit ? InterHalf({0, 0, 4, 8}) && InterHalf({4, 0, 4, 8}) : InterHalf({0, 0, 8, 4}) && InterHalf({0, 4, 8, 4});
    }
    int bit;
    if (!Bit(bit)) return false;
    if (!bit) return Skip(kBlock);
    if (!Bit(bit) || bit) return false;  // 1111 is not a code
    for (const Region& q : kQuadrants) {
      if (!InterQuadrant(q)) return false;
    }
    return true;
  }

  // The two quadrants of an 8x4 half (left, right) or a 4x8 half (top, bottom).
  static std::pair<Region, Region> QuadrantsOf(const Region& half) {
    if (half.w == 8) return {{half.x, half.y, 4, 4}, {half.x + 4, half.y, 4, 4}};
    return {{half.x, half.y, 4, 4}, {half.x, half.y + 4, 4, 4}};
  }

  // The two 2x2 blocks of a 4x2 half (left, right) or a 2x4 half (top, bottom).
  static std::pair<Region, Region> PairsOf(const Region& half) {
    if (half.w == 4) return {{half.x, half.y, 2, 2}, {half.x + 2, half.y, 2, 2}};
    return {{half.x, half.y, 2, 2}, {half.x, half.y + 2, 2, 2}};
  }

  // Codes: 00 spiral, 01 long copy plus three bits, 10 two quadrants, 11 skip.
  bool InterHalf(const Region& half) {
    int code, m;
    if (!Bits(2, code)) return false;
    switch (code) {
      case 0: return SpiralCopy(half);
      case 1: return Bits(3, m) && LongCopy(half, m);
      case 2: {
        const auto [first, second] = QuadrantsOf(half);
        return InterQuadrant(first) && InterQuadrant(second);
      }
      default: return Skip(half);
    }
  }

  bool InterQuadrant(const Region& q) {
    int code, m, rest;
    if (!Bits(2, code)) return false;
    if (code == 0) return SpiralCopy(q);
    if (code == 1) return Bits(3, m) && LongCopy(q, m);
    if (!Bit(rest)) return false;
    // Only codes 2 and 3 get here, so with the third bit the cases run from 4 to 7; bits 1, 0, 1
    // give 5.
    switch (code << 1 | rest) {
      case 4: return Skip(q);
      case 5: return InterSmallHalf({q.x, q.y, 4, 2}) && InterSmallHalf({q.x, q.y + 2, 4, 2});
      case 6: return InterSmallHalf({q.x, q.y, 2, 4}) && InterSmallHalf({q.x + 2, q.y, 2, 4});
      default:
        return Inter2x2({q.x, q.y, 2, 2}) && Inter2x2({q.x + 2, q.y, 2, 2}) && Inter2x2({q.x, q.y + 2, 2, 2}) &&
               Inter2x2({q.x + 2, q.y + 2, 2, 2});
    }
  }

  // Codes: 0 spiral, 10 short copy, 110 skip, 111 two 2x2 blocks.
  bool InterSmallHalf(const Region& half) {
    int bit;
    if (!Bit(bit)) return false;
    if (!bit) return SpiralCopy(half);
    if (!Bit(bit)) return false;
    if (!bit) return ShortCopy(half);
    if (!Bit(bit)) return false;
    if (!bit) return Skip(half);
    const auto [first, second] = PairsOf(half);
    return Inter2x2(first) && Inter2x2(second);
  }

  bool Inter2x2(const Region& r) {
    int bit;
    if (!Bit(bit)) return false;
    if (!bit) return SpiralCopy(r);
    if (!Bit(bit)) return false;
    return bit ? Skip(r) : ShortCopy(r);
  }

  // Key frames: every copy reads the current picture.
  bool KeyBlock() {
    // Codes: 00 two 8x4 halves, 01 two 4x8 halves, 10 four quadrants, 110 intra, 111 long copy.
    // Long copies here take two orientation bits, since the third is in the displacement word.
    int code, m;
    if (!Bits(2, code)) return false;
    if (code == 0) return KeyHalf({0, 0, 8, 4}) && KeyHalf({0, 4, 8, 4});
    if (code == 1) return KeyHalf({0, 0, 4, 8}) && KeyHalf({4, 0, 4, 8});
    if (code == 2) {
      for (const Region& q : kQuadrants) {
        if (!KeyQuadrant(q)) return false;
      }
      return true;
    }
    int bit;
    if (!Bit(bit)) return false;
    return bit ? Bits(2, m) && LongCopy(kBlock, m) : Intra();
  }

  bool KeyHalf(const Region& half) {
    int bit, m;
    if (!Bit(bit)) return false;
    if (bit) return Bits(2, m) && LongCopy(half, m);
    const auto [first, second] = QuadrantsOf(half);
    return KeyQuadrant(first) && KeyQuadrant(second);
  }

  bool KeyQuadrant(const Region& q) {
    int code, m;
    if (!Bits(2, code)) return false;
    switch (code) {
      case 0: return Bits(2, m) && LongCopy(q, m);
      case 1: return KeySmallHalf({q.x, q.y, 4, 2}) && KeySmallHalf({q.x, q.y + 2, 4, 2});
      case 2: return KeySmallHalf({q.x, q.y, 2, 4}) && KeySmallHalf({q.x + 2, q.y, 2, 4});
      default:
        return ShortCopy({q.x, q.y, 2, 2}) && ShortCopy({q.x + 2, q.y, 2, 2}) && ShortCopy({q.x, q.y + 2, 2, 2}) &&
               ShortCopy({q.x + 2, q.y + 2, 2, 2});
    }
  }

  bool KeySmallHalf(const Region& half) {
    int bit;
    if (!Bit(bit)) return false;
    if (!bit) return ShortCopy(half);
    const auto [first, second] = PairsOf(half);
    return ShortCopy(first) && ShortCopy(second);
  }

  const CIxDecoder& m_codec;
  const uint8_t* m_reference;
  uint8_t* m_target;
  CStream m_codes, m_words, m_spiral;
  ix::CNibbleReader m_coefficients;
  ix::QualityTables m_tables;
  bool m_key;
  // The low m_bitsLeft bits are still unread; zero left means the next Bit fetches a word.
  uint32_t m_reservoir = 0;
  int m_bitsLeft = 0;
  int m_pairedIndex = -1;  // second index of the last spiral triple, not yet taken
  int m_x = 0, m_y = 0;
};

bool CIxDecoder::SetOutputFormat(ix::Format format, int height, int width) {
  m_format = format;
  m_bytesPerPixel = format == ix::Format::Rgb32 ? 4 : 2;
  const bool good = width > 0 && height > 0 && width % 8 == 0 && height % 8 == 0 && width <= kMaxWidth;
  // A refused size stores zero, which is how DecodeFrame knows that no usable set-up exists.
  m_width = good ? width : 0;
  m_height = good ? height : 0;
  m_pitch = m_width * m_bytesPerPixel;
  // The square spiral of displacements -31..+32, filled inward from its last
  // entry, so that the small indices are the nearest displacements.
  int dx = 32, dy = 32, index = 4095;
  // Each turn walks one square ring of 4 x side entries and returns to its corner before stepping
  // inward. The odd sides 63 to 1 add up to exactly 4096 entries. The last ring gives index 3 (1,
  // 1), 2 (0, 1), 1 (0, 0) and 0 (1, 0), so index 1 means no displacement.
  for (int side = 63; side > 0; side -= 2) {
    const int steps[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
    for (const auto& step : steps) {
      for (int i = 0; i < side; ++i) {
        m_spiral[index--] = {static_cast<int8_t>(dx), static_cast<int8_t>(dy)};
        dx += step[0];
        dy += step[1];
      }
    }
    --dx;
    --dy;
  }
  return good;
}

bool CIxDecoder::DecodeFrame(const uint8_t* payload, size_t size, const uint8_t* reference, uint8_t* target) const {
  constexpr size_t kHeaderSize = 24;
  // The size test must come before CIxFrame is built, because its constructor reads the whole
  // header. A null reference is let through, as key frames do not need one.
  if (!payload || size < kHeaderSize || !target || m_width == 0) return false;
  return CIxFrame(*this, payload, size, reference, target).Decode();
}

namespace {
CIxDecoder& Codec() {
  static CIxDecoder codec;
  return codec;
}
}  // namespace

// The result of the set-up is not passed on; after a refused size, IxDecodeFrame returns false.
void IxSetOutputFormat555(int height, int width) { Codec().SetOutputFormat(ix::Format::Rgb555, height, width); }
void IxSetOutputFormat565(int height, int width) { Codec().SetOutputFormat(ix::Format::Rgb565, height, width); }
void IxSetOutputFormat32(int height, int width) { Codec().SetOutputFormat(ix::Format::Rgb32, height, width); }

bool IxDecodeFrame(const uint8_t* payload, size_t size, const uint8_t* reference, uint8_t* target) {
  return Codec().DecodeFrame(payload, size, reference, target);
}
