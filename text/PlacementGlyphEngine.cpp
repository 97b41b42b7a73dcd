/*
 * Derives widths and drawing advances from a device placement of the whole run, kept in
 * m_placement. There `order` maps a byte index to an output position and `advances` holds the
 * pixels at that position. ComputeAdvances has to run first in each operation, because the
 * measuring loops zero the advances they take and so use the placement up.
 */
#include "text/PlacementGlyphEngine.h"

#include <algorithm>

#include "text/MultiByte.h"
#include "text/TextFont.h"

int CPlacementGlyphEngine::Prepare(plat::CTextContext* /*hdc*/) {
  // Our fonts carry no shaping or reordering data: placement needs nothing
  // from the font beyond its widths.
  return 1;
}

void CPlacementGlyphEngine::ComputeAdvances(plat::CTextContext* hdc, const char* text,
                                            int byteLength, int extra) {
  m_placement = {};
  // Without a placement every byte maps to one slot of width 0, which keeps the lookups in range.
  if (hdc == nullptr || !hdc->GetCharacterPlacement(text, byteLength, &m_placement)) {
    m_placement.order.assign(static_cast<size_t>(byteLength), 0);
    m_placement.advances.assign(1, 0);
  }
  SpreadExtra(text, byteLength, m_font->breakChar, extra, [this](int i, int pixels) {
    m_placement.advances[m_placement.order[i]] += pixels;
  });
}

int CPlacementGlyphEngine::Measure(plat::CTextContext* hdc, const char* text, int byteLength,
                                   TextSize* extent, int extra, int startByte, int charCount) {
  if (charCount == 0) return 1;
  byteLength = std::max(byteLength, 0);
  // Places the whole run even for a part, so the extra is spread over all breaks and the part
  // picks up only its own share.
  ComputeAdvances(hdc, text, byteLength, extra);
  const char* end = text + byteLength;
  const char* from = text + std::clamp(startByte, 0, byteLength);
  const char* to = charCount < 0 ? end : AdvanceChars(from, end, charCount);
  int width = 0;
  for (const char* p = from; p < to; p = NextChar(p, end)) {
    // A glyph shared by several characters counts once.
    int& advance = m_placement.advances[m_placement.order[p - text]];
    width += advance;
    advance = 0;
  }
  *extent = {width, m_font->cellHeight};
  return 1;
}

int CPlacementGlyphEngine::MeasurePrefixes(plat::CTextContext* hdc, const char* text,
                                           int byteLength, int* widths) {
  // The device places each character on its own, so one placement of the
  // whole run holds every leading part's advances.
  byteLength = std::max(byteLength, 0);
  ComputeAdvances(hdc, text, byteLength, 0);
  const char* end = text + byteLength;
  int width = 0;
  widths[0] = 0;
  for (const char* p = text; p < end;) {
    const char* next = NextChar(p, end);
    int& advance = m_placement.advances[m_placement.order[p - text]];
    width += advance;
    advance = 0;
    // Slots are indexed by bytes: a two-byte character followed by a one-byte one fills slots 0, 2
    // and 3.
    widths[next - text] = width;
    p = next;
  }
  return 1;
}

int CPlacementGlyphEngine::Draw(plat::CTextContext* hdc, const char* text, int byteLength, int x,
                                int y, bool /*rightToLeft*/, int extra) {
  if (hdc == nullptr || byteLength <= 0) return 1;
  ComputeAdvances(hdc, text, byteLength, extra);
  m_byteAdvances.assign(static_cast<size_t>(byteLength), 0);
  const char* end = text + byteLength;
  for (const char* p = text; p < end;) {
    const char* next = NextChar(p, end);
    // The advance goes to the character's last byte: a two-byte character 16 pixels wide gets 0
    // and 16.
    m_byteAdvances[next - text - 1] = m_placement.advances[m_placement.order[p - text]];
    p = next;
  }
  hdc->ExtTextOut(x, y, 0, text, byteLength, m_byteAdvances.data());
  return 1;
}
