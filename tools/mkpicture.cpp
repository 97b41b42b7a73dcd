// mkpicture: writes a JPEG picture of one colour with an optional line of
// text in the middle, drawn with the engine's bitmap font at a whole-number
// scale; the sample game's menu pages and buttons are made with it.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "display/BitmapFont.h"
#include "display/Draw.h"
#include "display/Surface.h"
#include "tools/Jpeg.h"

namespace {

// Draws the text once at its natural size on a small surface, then builds the RGB picture by
// looking up, for each output pixel, the glyph pixel it falls on. The scale is thus applied during
// the lookup, and the finished rows go to the JPEG compressor at quality 90. Arguments are checked
// before any drawing, and a bad one gives the usage text and status 2.
const char kUsage[] =
    "usage: mkpicture OUTPUT WIDTH HEIGHT RRGGBB [TEXT [RRGGBB [SCALE]]]\n"
    "  A WIDTH x HEIGHT JPEG (1 to 4096 pixels each way) of the first colour,\n"
    "  with TEXT centred in the second colour (white by default), each glyph\n"
    "  pixel SCALE pixels wide and high (2 by default, 1 to 16).\n";

bool ParseColour(const std::string& text, uint32_t& colour) {
  if (text.size() != 6) return false;
  char* end = nullptr;
  colour = static_cast<uint32_t>(std::strtoul(text.c_str(), &end, 16));
  return *end == '\0';
}

bool ParseRange(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  // Empty text reads as 0, which the callers' lower bound of 1 rejects.
  if (*end != '\0' || number < low || number > high) return false;
  value = static_cast<int>(number);
  return true;
}

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 8) return Usage();
  int width = 0, height = 0, scale = 2;
  uint32_t background = 0, ink = 0xFFFFFF;
  if (!ParseRange(argv[2], 1, 4096, width) || !ParseRange(argv[3], 1, 4096, height) ||
      !ParseColour(argv[4], background) || (argc > 6 && !ParseColour(argv[6], ink)) ||
      (argc > 7 && !ParseRange(argv[7], 1, 16, scale))) {
    return Usage();
  }
  const std::string text = argc > 5 ? argv[5] : "";

  // The text at its own size, black on white, then scaled into the picture.
  const int textWidth = static_cast<int>(text.size()) * BitmapFontCellWidth();
  const int textHeight = BitmapFontCellHeight();
  // Empty text still gets a surface one pixel wide, as its computed width would be 0.
  CMemorySurface glyphs(static_cast<uint32_t>(textWidth > 0 ? textWidth : 1), static_cast<uint32_t>(textHeight),
                        CPixelFormat(PIXEL_X8R8G8B8));
  const unsigned white = 0xFFFFFFFF, black = 0xFF000000;
  for (uint32_t y = 0; y < glyphs.height; ++y)
    for (uint32_t x = 0; x < glyphs.width; ++x) reinterpret_cast<uint32_t*>(glyphs.Row(int(y)))[x] = white;
  if (!text.empty()) DrawString(glyphs, CPoint(0, 0), text.c_str(), &black);

  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  // With textWidth 40, scale 2 and width 100, left is (100 - 80) / 2 = 10. Text larger than the
  // picture gives a negative offset, and its edges are cut off evenly.
  const int left = (width - textWidth * scale) / 2, top = (height - textHeight * scale) / 2;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int gx = (x - left) / scale, gy = (y - top) / scale;
      // The tests on x and y cannot be left to gx and gy: division rounds toward zero, so with
      // scale 2 the pixel just left of the text gives -1 / 2 = 0 and would repeat the first
      // column. The bounds also come before the Row lookup, which must stay inside the surface.
      const bool inked = !text.empty() && x >= left && y >= top && gx < textWidth && gy < textHeight &&
                         (reinterpret_cast<const uint32_t*>(glyphs.Row(gy))[gx] & 0xFFFFFF) == 0;
      const uint32_t colour = inked ? ink : background;
      uint8_t* pixel = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      pixel[0] = uint8_t(colour >> 16);
      pixel[1] = uint8_t(colour >> 8);
      pixel[2] = uint8_t(colour);
    }
  }
  std::vector<uint8_t> jpeg;
  std::string error;
  if (!jpeg::Compress(rgb.data(), width, height, 90, jpeg, error)) {
    std::fprintf(stderr, "mkpicture: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
  if (!out) {
    std::fprintf(stderr, "mkpicture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
