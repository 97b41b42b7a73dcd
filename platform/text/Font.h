#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/text/PixelBuffer.h"

namespace plat {

// Widths of one character, in pixels: A is the space before the ink, B the
// ink's width (0 for a blank character), C the space after it; A + B + C is
// the pen advance.
struct AbcWidth {
  int a = 0;
  int b = 0;
  int c = 0;
};

// What a text device reports about its selected font.
struct TextMetrics {
  int height = 0;        // cell height: ascent + descent
  int ascent = 0;        // cell top to baseline
  int descent = 0;
  int aveCharWidth = 0;
  uint8_t breakChar = 0x20;
  int charSet = 0;       // the character set the font was asked for
};

// The creation parameters of a font, as the text library passes them on.
struct FontRequest {
  int height = 0;     // > 0 cell height, < 0 em height, 0 the default size
  int width = 0;      // average character width, 0 = natural
  int weight = 400;
  bool italic = false;
  int charSet = 1;
  std::string faceName = "Arial";
};

// A font the text layer can measure and draw with. Characters are bytes of
// the code page of the font's character set: a single byte, or a lead byte
// and its trail byte forming the code lead * 256 + trail.
class CFont {
 public:
  virtual ~CFont() = default;

  virtual const TextMetrics& Metrics() const = 0;

  // Widths of every code below `entries` (256 or 65,536); the font builds the
  // table on first request and keeps it for its lifetime, so selecting a font
  // again costs nothing. Codes the font cannot show get its missing-glyph widths.
  virtual const AbcWidth* AbcTable(int entries) = 0;

  // Draws `length` bytes with the cell's top-left corner at (x, y). The pen
  // starts at x and moves by advances[i] after byte i, so a double-byte
  // character's advance sits in its trail byte's slot. Coverage is blended
  // in `colorRef` (0x00BBGGRR); a lead byte ending the run stands alone.
  virtual void DrawRun(const PixelBuffer& target, int x, int y, const uint8_t* bytes, int length,
                       const int* advances, uint32_t colorRef) = 0;
};

// A FreeType font for `request`, or null when no font file serves it.
std::unique_ptr<CFont> CreateFont(const FontRequest& request);

}  // namespace plat
