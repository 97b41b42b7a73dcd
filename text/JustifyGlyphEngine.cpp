/*
 * Takes widths from the device's text extents and leaves the spreading of extra pixels in drawn
 * text to the device. Measure works out the share of the extra itself, by the break characters in
 * the measured part. Both count breaks over the whole run, so they divide the same extra.
 */
#include "text/JustifyGlyphEngine.h"

#include <algorithm>
#include <cmath>

#include "platform/text/TextContext.h"
#include "text/MultiByte.h"
#include "text/TextFont.h"

namespace {

int CountBreaks(const char* from, const char* to, char breakChar) {
  return static_cast<int>(std::count(from, to, breakChar));
}

TextSize Extent(plat::CTextContext* hdc, const char* text, int length) {
  TextSize size;
  hdc->GetTextExtent(text, length, &size.cx, &size.cy);
  return size;
}

}  // namespace

int CJustifyGlyphEngine::Measure(plat::CTextContext* hdc, const char* text, int byteLength,
                                 TextSize* extent, int extra, int startByte, int charCount) {
  if (charCount == 0 || hdc == nullptr) return 1;
  byteLength = std::max(byteLength, 0);
  const char* end = text + byteLength;
  const char* from = text + std::clamp(startByte, 0, byteLength);
  const char* to = charCount < 0 ? end : AdvanceChars(from, end, charCount);
  TextSize size;
  if (from == text && to == end) {
    size = Extent(hdc, text, byteLength);
    plat::AbcWidth last;
    if (byteLength > 0 &&
        hdc->GetCharAbcWidths(static_cast<uint8_t>(end[-1]), static_cast<uint8_t>(end[-1]), &last) &&
        last.c < 0) {
      // A negative c means the last glyph reaches past its advance, so the width grows: 100 with c
      // -3 becomes 103.
      size.cx -= last.c;
    }
  } else {
    // A part is the difference of two leading extents: 70 up to its end less 30 before it gives
    // 40.
    const TextSize before = Extent(hdc, text, static_cast<int>(from - text));
    const TextSize through = Extent(hdc, text, static_cast<int>(to - text));
    size = {through.cx - before.cx, std::max(before.cy, through.cy)};
  }
  const int breaks = CountBreaks(text, end, m_font->breakChar);
  if (breaks > 0) {
    const int partBreaks = CountBreaks(from, to, m_font->breakChar);
    // With 2 of 3 breaks in the part and 10 extra pixels, 6.67 rounds to 7.
    size.cx += static_cast<int>(std::lround(static_cast<double>(partBreaks) * extra / breaks));
  }
  *extent = size;
  return 1;
}

int CJustifyGlyphEngine::Draw(plat::CTextContext* hdc, const char* text, int byteLength, int x,
                              int y, bool rightToLeft, int extra) {
  if (hdc == nullptr || byteLength <= 0) return 1;
  const int breaks = CountBreaks(text, text + byteLength, m_font->breakChar);
  const bool justify = extra != 0 && breaks > 0;
  if (justify) hdc->SetTextJustification(extra, breaks);
  hdc->ExtTextOut(x, y, rightToLeft ? plat::kDrawRightToLeft : 0, text, byteLength, nullptr);
  // Ends the spreading with this run, so that it does not carry over to later text on the device.
  if (justify) hdc->SetTextJustification(0, 0);
  return 1;
}
