#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/ByteWriter.h"

// Writing IX payloads: the movie builder's encoder, and the writer it uses,
// which also lets tests build payloads code by code.
class CIxPayloadWriter {
 public:
  // Block codes, most significant bit first.
  void Code(uint32_t bits, int count);
  // A displacement word (long or short layout).
  void Word(uint16_t word);
  // Spiral indices, paired two to three bytes.
  void Spiral(int index);
  // Coefficient nibbles, low nibble of each byte first.
  void Nibble(int nibble);
  void SignedByte(int value);  // two nibbles, high half first

  // The payload: header (field 0 = quality, negated for a key frame) and the
  // four streams.
  std::vector<uint8_t> Finish(int32_t kindAndQuality) const;

 private:
  std::vector<uint32_t> m_codeWords;
  int m_codeBits = 0;
  CByteWriter m_words;
  std::vector<uint8_t> m_spiral, m_nibbles;
  int m_spiralCount = 0;
  size_t m_nibbleCount = 0;
};

// Encodes a picture of 8-bit R, G, B bytes (rows of width x 3 bytes) as intra
// blocks; with a previous picture of the same size the frame is an inter
// frame whose unchanged blocks are skips. Width and height are multiples of 8.
std::vector<uint8_t> IxEncodeFrame(const uint8_t* rgb, int width, int height, int quality,
                                   const uint8_t* previousRgb = nullptr);
