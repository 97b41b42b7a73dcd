#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/jpeg/JpegDecoder.h"

// The "JP" pictures of a movie: a baseline JPEG decoded into packed 24-bit
// rows (B, G, R bytes, or R, G, B in the movie's other colour order). Each
// player has its own, so two movies may decode at once.
class CYvmJpegDecoder {
 public:
  // Writes width x height x 3 bytes at `output`. A picture of another size
  // than the movie's writes nothing and gives false (the output holds exactly
  // the movie's size); a broken one stops where it breaks, also false.
  bool Decode(const uint8_t* payload, size_t length, uint8_t* output, int width, int height, bool rgbOrder);

 private:
  plat::CJpegDecoder m_decoder;
};
