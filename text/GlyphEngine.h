#pragma once

#include <cstdint>

namespace plat {
class CTextContext;
}
class CTextFont;

// The size of a measured run, in pixels.
struct TextSize {
  int cx = 0;
  int cy = 0;
};

// Measures and draws runs of text in the font record's selected font. Every
// operation reports 1; the device below does not fail in ways they could act on.
class CGlyphEngine {
 public:
  explicit CGlyphEngine(CTextFont* font) : m_font(font) {}
  virtual ~CGlyphEngine() = default;
  CGlyphEngine(const CGlyphEngine&) = delete;
  CGlyphEngine& operator=(const CGlyphEngine&) = delete;

  // Called by CTextFont::Select once for each newly selected font.
  virtual int Prepare(plat::CTextContext* hdc) = 0;

  // Extent of `charCount` characters from byte `startByte` of `text`, the
  // whole run being justified with `extra` pixels; `charCount` -1 means every
  // character of the run, 0 leaves `extent` untouched.
  virtual int Measure(plat::CTextContext* hdc, const char* text, int byteLength, TextSize* extent,
                      int extra, int startByte, int charCount) = 0;

  // Widths of the runs that `text` starts with: `widths[i]` becomes what
  // Measure gives for the first i bytes (no justification), for every i that
  // ends a character, 0 and `byteLength` included; other slots are left as
  // they are. Engines whose widths add up keep a running sum; the base
  // measures each run afresh.
  virtual int MeasurePrefixes(plat::CTextContext* hdc, const char* text, int byteLength,
                              int* widths);

  // Draws `text` with its cell's top-left at (x, y), `extra` pixels spread
  // over its break characters.
  virtual int Draw(plat::CTextContext* hdc, const char* text, int byteLength, int x, int y,
                   bool rightToLeft, int extra) = 0;

 protected:
  // Hands `extra` out over the positions of `text` that hold `breakChar`:
  // each gets the whole pixels of a running carry of extra / k (single
  // precision, as the widths were always computed), so rounding never adds up
  // to more than `extra`. `add(byteIndex, pixels)` receives each share.
  template <typename AddShare>
  static void SpreadExtra(const char* text, int byteLength, char breakChar, int extra, AddShare add) {
    int breaks = 0;
    for (int i = 0; i < byteLength; ++i) breaks += text[i] == breakChar;
    if (breaks == 0) return;
    const float step = static_cast<float>(extra) / static_cast<float>(breaks);
    double carry = 0.0;
    for (int i = 0; i < byteLength; ++i) {
      if (text[i] != breakChar) continue;
      carry += step;
      const int whole = static_cast<int>(carry);
      add(i, whole);
      carry -= whole;
    }
  }

  CTextFont* m_font;
};
