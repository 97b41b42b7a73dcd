/*
 * Reads and writes PNG pictures as 0xRRGGBB pixels, shrinks them by averaging, and compares two of
 * them channel by channel. File errors come back as false with libpng's message in the error
 * string.
 */
#include "tests/playthrough/Picture.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace playthrough {

// The picture is filled after both libpng steps succeed, so a failed read leaves it as it was.
bool ReadPng(const std::filesystem::path& file, Picture& picture, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, file.c_str())) {
    error = png.message;
    return false;
  }
  png.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    error = png.message;
    return false;
  }
  picture.width = int(png.width);
  picture.height = int(png.height);
  picture.pixels.resize(size_t(picture.width) * size_t(picture.height));
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    // Bytes 10, 20, 30 (hex) become the pixel 0x102030.
    picture.pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  }
  return true;
}

bool WritePng(const std::filesystem::path& file, const Picture& picture, std::string& error) {
  std::vector<uint8_t> rgb(picture.pixels.size() * 3);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    rgb[3 * i] = uint8_t(picture.pixels[i] >> 16);
    rgb[3 * i + 1] = uint8_t(picture.pixels[i] >> 8);
    rgb[3 * i + 2] = uint8_t(picture.pixels[i]);
  }
  // A failure here is not reported by itself: without its folder the file cannot be opened, and
  // the write below returns that error.
  std::error_code folderError;
  std::filesystem::create_directories(file.parent_path(), folderError);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(picture.width);
  png.height = png_uint_32(picture.height);
  png.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&png, file.c_str(), 0, rgb.data(), 0, nullptr)) {
    error = png.message;
    return false;
  }
  return true;
}

namespace {
int Channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }
}  // namespace

// The factor must be at least 1. Columns and rows that do not fill a whole block are dropped: a
// width of 10 with factor 4 gives 2.
Picture Reduce(const Picture& picture, int factor) {
  Picture reduced;
  reduced.width = picture.width / factor;
  reduced.height = picture.height / factor;
  reduced.pixels.resize(size_t(reduced.width) * size_t(reduced.height));
  const int area = factor * factor;
  for (int y = 0; y < reduced.height; ++y) {
    for (int x = 0; x < reduced.width; ++x) {
      int sums[3] = {};
      for (int dy = 0; dy < factor; ++dy) {
        const uint32_t* row = &picture.pixels[size_t(y * factor + dy) * size_t(picture.width) + size_t(x * factor)];
        for (int dx = 0; dx < factor; ++dx) {
          for (int c = 0; c < 3; ++c) sums[c] += Channel(row[dx], 16 - 8 * c);
        }
      }
      uint32_t pixel = 0;
      // Adding half the area rounds to the nearest value: with factor 2, a sum of 43 gives (43 +
      // 2) / 4 = 11.
      for (int c = 0; c < 3; ++c) pixel |= uint32_t((sums[c] + area / 2) / area) << (16 - 8 * c);
      reduced.pixels[size_t(y) * size_t(reduced.width) + size_t(x)] = pixel;
    }
  }
  return reduced;
}

Comparison Compare(const Picture& seen, const Picture& reference, int tolerance) {
  Comparison result;
  result.sameSize = seen.width == reference.width && seen.height == reference.height;
  // Pixels of different sizes cannot be paired, so the result has no difference picture.
  if (!result.sameSize) return result;
  result.difference = reference;
  for (size_t i = 0; i < seen.pixels.size(); ++i) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      worst = std::max(worst, std::abs(Channel(seen.pixels[i], shift) - Channel(reference.pixels[i], shift)));
    }
    result.worstChannel = std::max(result.worstChannel, worst);
    uint32_t& shown = result.difference.pixels[i];
    // A pixel is judged by its worst channel, not by a sum, and a difference equal to the
    // tolerance still passes.
    if (worst > tolerance) {
      ++result.pixelsOff;
      shown = 0xFF0000;
    } else {
      // Matching pixels show the reference at a quarter of its brightness, so the red ones stand
      // out. The mask removes bits shifted in from the neighbouring channel: 0xFF8040 becomes
      // 0x3F2010.
      shown = (shown >> 2) & 0x3F3F3F;
    }
  }
  return result;
}

}  // namespace playthrough
