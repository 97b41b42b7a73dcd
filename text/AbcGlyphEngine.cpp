#include "text/AbcGlyphEngine.h"

#include <algorithm>

#include "platform/text/TextContext.h"
#include "text/MultiByte.h"
#include "text/TextFont.h"

namespace {

int FullAdvance(const plat::AbcWidth& abc) { return abc.a + abc.b + abc.c; }

// A run's first single-byte character loses the overhang before its ink on
// the side where the run starts.
int FirstAdvance(const plat::AbcWidth& abc, bool singleByte, bool rightToLeft) {
  int advance = FullAdvance(abc);
  if (!singleByte) return advance;
  if (!rightToLeft && abc.a > 0) advance -= abc.a;
  if (rightToLeft && abc.c < 0) advance -= abc.c;
  return advance;
}

// A run's last character ends with its ink where its ink overhangs.
int LastAdvance(const plat::AbcWidth& abc, int advance, bool rightToLeft) {
  if (!rightToLeft && abc.c < 0) return abc.a + abc.b;
  if (rightToLeft && abc.a > 0) return advance - abc.a;
  return advance;
}

uint32_t CodeAt(const char* p, const char* next) {
  uint32_t code = static_cast<uint8_t>(*p);
  if (next - p == 2) code = code * 256 + static_cast<uint8_t>(p[1]);
  return code;
}

}  // namespace

int CAbcGlyphEngine::Prepare(plat::CTextContext* hdc) {
  const int wanted = m_font->doubleByte ? 65536 : 256;
  plat::CFont* font = hdc ? hdc->SelectedFont() : nullptr;
  m_table = font ? font->AbcTable(wanted) : nullptr;
  m_entries = m_table ? wanted : 0;
  return 1;
}

plat::AbcWidth CAbcGlyphEngine::Widths(uint32_t code) const {
  if (code < static_cast<uint32_t>(m_entries)) return m_table[code];
  if (code > 0xFF && m_entries > 0) {
    // A double-byte code with a single-byte font: its two bytes side by side,
    // never an index past the table.
    const plat::AbcWidth lead = m_table[code >> 8];
    const plat::AbcWidth trail = m_table[code & 0xFF];
    return {lead.a, lead.b + lead.c + trail.a + trail.b, trail.c};
  }
  return {};
}

void CAbcGlyphEngine::ComputeAdvances(const char* text, int byteLength, int extra,
                                      bool rightToLeft) {
  m_advances.assign(static_cast<size_t>(byteLength), 0);
  m_leadTrim = 0;
  const char* end = text + byteLength;
  int lastSlot = -1;
  plat::AbcWidth last;
  for (const char* p = text; p < end;) {
    const char* next = NextChar(p, end);
    const plat::AbcWidth abc = Widths(CodeAt(p, next));
    const int slot = static_cast<int>(next - text) - 1;
    m_advances[slot] = p == text ? FirstAdvance(abc, next - p == 1, rightToLeft) : FullAdvance(abc);
    if (p == text && !rightToLeft) m_leadTrim = FullAdvance(abc) - m_advances[slot];
    lastSlot = slot;
    last = abc;
    p = next;
  }
  if (lastSlot >= 0) {
    m_advances[lastSlot] = LastAdvance(last, m_advances[lastSlot], rightToLeft);
    // A lone character that ends with its ink keeps its bearing: nothing was trimmed.
    if (lastSlot == 0 && !rightToLeft && last.c < 0) m_leadTrim = 0;
  }
  SpreadExtra(text, byteLength, m_font->breakChar, extra,
              [this](int i, int pixels) { m_advances[i] += pixels; });
}

int CAbcGlyphEngine::Measure(plat::CTextContext* /*hdc*/, const char* text, int byteLength,
                             TextSize* extent, int extra, int startByte, int charCount) {
  if (charCount == 0) return 1;
  byteLength = std::max(byteLength, 0);
  ComputeAdvances(text, byteLength, extra, m_font->rightToLeft);
  const char* end = text + byteLength;
  const char* from = text + std::clamp(startByte, 0, byteLength);
  const char* to = charCount < 0 ? end : AdvanceChars(from, end, charCount);
  int width = 0;
  for (const char* p = from; p < to; ++p) width += m_advances[p - text];
  *extent = {width, m_font->cellHeight};
  return 1;
}

int CAbcGlyphEngine::MeasurePrefixes(plat::CTextContext* /*hdc*/, const char* text,
                                     int byteLength, int* widths) {
  const bool rightToLeft = m_font->rightToLeft;
  widths[0] = 0;
  int before = 0;  // the steps of the characters before the current one
  const char* end = text + std::max(byteLength, 0);
  for (const char* p = text; p < end;) {
    const char* next = NextChar(p, end);
    const plat::AbcWidth abc = Widths(CodeAt(p, next));
    const int advance = p == text ? FirstAdvance(abc, next - p == 1, rightToLeft) : FullAdvance(abc);
    widths[next - text] = before + LastAdvance(abc, advance, rightToLeft);
    before += advance;
    p = next;
  }
  return 1;
}

int CAbcGlyphEngine::Draw(plat::CTextContext* hdc, const char* text, int byteLength, int x, int y,
                          bool rightToLeft, int extra) {
  if (hdc == nullptr || byteLength <= 0) return 1;
  ComputeAdvances(text, byteLength, extra, rightToLeft);
  // The measured run starts where the first character's ink starts: its pen
  // starts that much further left, so that its ink is not drawn into the
  // space its trimmed advance no longer holds.
  m_advances[0] += m_leadTrim;
  hdc->ExtTextOut(x, y, rightToLeft ? plat::kDrawRightToLeft : 0, text, byteLength,
                  m_advances.data(), -m_leadTrim);
  return 1;
}
