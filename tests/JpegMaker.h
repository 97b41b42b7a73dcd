#pragma once

// JPEG pictures made by the test itself with libjpeg-turbo's encoder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

// Colour 0xRRGGBB of pixel (x, y).
using JpegPainter = std::function<uint32_t(int x, int y)>;

inline std::vector<uint8_t> MakeJpeg(int width, int height, const JpegPainter& paint, int quality = 95,
                                     bool grey = false) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(size_t(width) * 3);
  while (info.next_scanline < info.image_height) {
    const int y = int(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      const uint32_t c = paint(x, y);
      if (grey) {
        row[x] = uint8_t(c);
      } else {
        row[x * 3] = uint8_t(c >> 16);
        row[x * 3 + 1] = uint8_t(c >> 8);
        row[x * 3 + 2] = uint8_t(c);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

// Four solid quadrants: red, green, blue, white (top-left, top-right,
// bottom-left, bottom-right).
inline uint32_t Quadrants(int x, int y, int width, int height) {
  static const uint32_t kColours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  return kColours[(y >= height / 2) * 2 + (x >= width / 2)];
}
