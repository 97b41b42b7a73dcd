#pragma once

// JPEG pictures painted by the test itself.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/Jpeg.h"

// Colour 0xRRGGBB of pixel (x, y).
using JpegPainter = std::function<uint32_t(int x, int y)>;

inline std::vector<uint8_t> MakeJpeg(int width, int height, const JpegPainter& paint, int quality = 95) {
  std::vector<uint8_t> rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t c = paint(x, y);
      uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
      p[0] = uint8_t(c >> 16);
      p[1] = uint8_t(c >> 8);
      p[2] = uint8_t(c);
    }
  }
  std::vector<uint8_t> bytes;
  std::string error;
  jpeg::Compress(rgb.data(), width, height, quality, bytes, error);
  return bytes;
}

// Four solid quadrants: red, green, blue, white (top-left, top-right,
// bottom-left, bottom-right).
inline uint32_t Quadrants(int x, int y, int width, int height) {
  static const uint32_t kColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  return kColours[(y >= height / 2) * 2 + (x >= width / 2)];
}
