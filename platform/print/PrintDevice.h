#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A rectangle of a printed page in device pixels; right and bottom are past
// the last pixel.
struct PrintRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const PrintRect&) const = default;
};

enum class PrintColour { White, Black };

// A picture to print: packed B, G, R rows of width x 3 bytes, top row first.
struct PrintImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// How a text sits in its rectangle: wrapped at blanks and line breaks from
// the top-left corner (drawn past the bottom when it is longer), or one line
// centred vertically, either centred or from the left.
enum class TextPlacement { Wrapped, CentredLine, LeftLine };

// A printer as the print jobs see it: pages of a fixed printable area, one
// document at a time, filled and framed rectangles, texts in a sans font of
// a chosen height and stretched pictures. Every backend measures its own
// font; the wrapping of texts into lines is shared, so that a text measured
// on a device is drawn in the same lines there.
class PrintDevice {
 public:
  virtual ~PrintDevice() = default;

  // The printable area in device pixels.
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  virtual bool StartDocument(const std::string& name) = 0;
  virtual bool EndDocument() = 0;
  virtual bool StartPage() = 0;
  virtual bool EndPage() = 0;

  virtual void FillRect(const PrintRect& rect, PrintColour colour) = 0;
  // A one-pixel outline inside the rectangle.
  virtual void FrameRect(const PrintRect& rect, PrintColour colour) = 0;
  // Later texts use a font whose lines are `height` pixels apart.
  void SelectFont(int height);
  int FontHeight() const { return m_fontHeight; }
  // The picture stretched over the rectangle; false when the device cannot
  // take it.
  virtual bool DrawImage(const PrintImage& image, const PrintRect& rect) = 0;

  // The height the text takes wrapped into `width` pixels: its line count
  // times the font's height.
  int MeasureText(std::string_view text, int width);
  void DrawText(std::string_view text, const PrintRect& rect, TextPlacement placement);
  // The lines of a text wrapped into `width` pixels: at line breaks, and at
  // the last blank or tab before a word that would pass the width (a word
  // wider than the width stands alone on its line). Blanks at a break are
  // dropped.
  std::vector<std::string_view> WrapText(std::string_view text, int width);

 protected:
  virtual void OnSelectFont(int height) = 0;
  // The advance of the text in the selected font.
  virtual int TextWidth(std::string_view text) = 0;
  // One line of text with its top-left corner at (x, y).
  virtual void DrawTextRun(int x, int y, std::string_view text) = 0;

 private:
  void WrapParagraph(std::string_view paragraph, int width, std::vector<std::string_view>& lines);

  int m_fontHeight = 0;
};

}  // namespace plat
