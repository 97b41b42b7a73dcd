// mkjpeg: makes a baseline JPEG picture from a PNG picture (alpha is
// dropped), for the sample game's data and for test fixtures.

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tools/Jpeg.h"

namespace {

// Decodes a PNG into packed RGB rows with libpng's simplified API, compresses them in memory and
// writes the result in one go. The output file is opened after both steps succeed, so a bad input
// leaves it untouched.
const char kUsage[] = "usage: mkjpeg IN.png OUT.jpg [--quality 1-100]  (default quality 90)\n";
constexpr int kDefaultQuality = 90;

bool ReadRgb(const char* path, int& width, int& height, std::vector<uint8_t>& rgb, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) {
    error = png.message;
    return false;
  }
  // Set after the begin call, which fills in the file's own format; the finish call converts to
  // the one asked for here.
  png.format = PNG_FORMAT_RGB;
  width = static_cast<int>(png.width);
  height = static_cast<int>(png.height);
  if (picture::TooLarge(width, height)) {
    // Leaving between begin and finish must free libpng's state by hand; the finish call frees it
    // itself, also when it fails.
    png_image_free(&png);
    error = "picture too large";
    return false;
  }
  rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) {
    error = png.message;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int quality = kDefaultQuality;
  // Text that is no number gives 0 from atoi, which the range test below turns away.
  if (argc == 5 && std::string(argv[3]) == "--quality") quality = std::atoi(argv[4]);
  if ((argc != 3 && argc != 5) || quality < 1 || quality > 100) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  int width = 0, height = 0;
  std::vector<uint8_t> rgb, jpeg;
  std::string error;
  if (!ReadRgb(argv[1], width, height, rgb, error) || !jpeg::Compress(rgb.data(), width, height, quality, jpeg, error)) {
    std::fprintf(stderr, "mkjpeg: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
  if (!out.flush()) {
    std::fprintf(stderr, "mkjpeg: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
