/*
 * Describes the caller's memory as a 24-bit target whose rows follow without padding, and reads a
 * platform decoder result of 0 as success.
 */
#include "video/YvmJpegDecoder.h"

bool CYvmJpegDecoder::Decode(const uint8_t* payload, size_t length, uint8_t* output, int width, int height,
                             bool rgbOrder) {
  plat::JpegTarget target;
  target.pixels = output;
  target.width = width;
  target.height = height;
  target.pitchBytes = ptrdiff_t(width) * 3;
  target.format = rgbOrder ? plat::JpegPixels::Rgb24 : plat::JpegPixels::Bgr24;
  return m_decoder.Decode(payload, length, target) == 0;
}
