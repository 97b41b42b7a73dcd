#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The "XV" pictures of a movie: an MPEG-4 stream decoded to 32-bit pixels
// (B, G, R, A bytes), which the pixel routines convert for the screen. Each
// player has its own decoder, so two movies never share one.
class CYvmXvidDecoder {
 public:
  CYvmXvidDecoder();
  ~CYvmXvidDecoder();
  CYvmXvidDecoder(const CYvmXvidDecoder&) = delete;
  CYvmXvidDecoder& operator=(const CYvmXvidDecoder&) = delete;

  bool IsReady() const { return m_handle != nullptr; }

  // Decodes the next picture of the stream into width x height pixels at
  // `output` (rows width x 4 bytes apart). A stream of another size than the
  // movie's fills only the part both have. False when no picture came out.
  bool Decode(const uint8_t* payload, size_t length, uint8_t* output, int width, int height);

 private:
  bool DecodeInto(const uint8_t*& stream, int& length, void* target, int stride, bool& pictureOut);

  void* m_handle = nullptr;
  int m_streamWidth = 0, m_streamHeight = 0;  // from the stream's own header
  std::vector<uint8_t> m_scratch;             // the stream's picture, whole macroblocks wide and high
  std::vector<uint8_t> m_bitstream;           // the payload being decoded, padded with zeros
};
