/*
 * Measures and draws runs of bytes with the selected font, decoding them by the code page of that
 * font's character set. Measuring, placement and drawing without an advance array share one
 * routine that gives each byte a pen step and adds the justification space, so measured widths
 * match what is drawn. A font must be selected first; without one these calls return false. The
 * context never deletes the font, so it must outlive its selection.
 */
#include "platform/text/TextContext.h"

#include <numeric>
#include <utility>

#include "platform/text/CodePage.h"

namespace plat {
namespace {

const CCodePage& FontCodePage(const CFont& font) {
  return CCodePage::Get(CCodePage::ForCharSet(font.Metrics().charSet));
}

}  // namespace

CFont* CTextContext::SelectFont(CFont* font) { return std::exchange(m_font, font); }
MapMode CTextContext::SetMapMode(MapMode mode) { return std::exchange(m_mapMode, mode); }
int CTextContext::SetTextAlign(int align) { return std::exchange(m_textAlign, align); }
uint32_t CTextContext::SetTextColor(uint32_t colorRef) { return std::exchange(m_textColor, colorRef); }
uint32_t CTextContext::SetBackColor(uint32_t colorRef) { return std::exchange(m_backColor, colorRef); }
BackMode CTextContext::SetBackMode(BackMode mode) { return std::exchange(m_backMode, mode); }

bool CTextContext::GetTextMetrics(TextMetrics* metrics) const {
  if (m_font == nullptr || metrics == nullptr) return false;
  *metrics = m_font->Metrics();
  return true;
}

// Codes are inclusive at both ends, so `widths` must have room for last - first + 1 entries.
bool CTextContext::GetCharAbcWidths(uint32_t first, uint32_t last, AbcWidth* widths) const {
  if (m_font == nullptr || widths == nullptr || first > last || last > 0xFFFF) return false;
  const AbcWidth* table = m_font->AbcTable(last > 0xFF ? 65536 : 256);
  std::copy(table + first, table + last + 1, widths);
  return true;
}

// Callers must have checked that a font is selected and that length is not negative. The
// justification totals are copied into locals, so each run starts with the full extra space.
std::vector<int> CTextContext::NaturalAdvances(const uint8_t* bytes, int length) const {
  std::vector<int> advances(static_cast<size_t>(length), 0);
  const CCodePage& codePage = FontCodePage(*m_font);
  const AbcWidth* table = m_font->AbcTable(codePage.IsDoubleByte() ? 65536 : 256);
  const uint8_t breakChar = m_font->Metrics().breakChar;
  int breaksLeft = m_justifyCount;
  int extraLeft = m_justifyExtra;
  for (int i = 0; i < length; ++i) {
    uint32_t code = bytes[i];
    // The step of a double-byte character lands in its trail byte and its lead byte keeps 0, so
    // sums over bytes stay right. A lead byte at the very end has no partner and is looked up as a
    // single byte.
    if (codePage.IsLeadByte(bytes[i]) && i + 1 < length) code = code * 256 + bytes[++i];
    const AbcWidth& abc = table[code];
    advances[i] = abc.a + abc.b + abc.c;
    // With 10 extra over 3 breaks the shares are 4, 3 and 3; breaks beyond the count get nothing.
    if (code == breakChar && breaksLeft > 0) {
      // The extra space goes out evenly, the first breaks taking any remainder.
      const int share = (extraLeft + breaksLeft - 1) / breaksLeft;
      advances[i] += share;
      extraLeft -= share;
      --breaksLeft;
    }
  }
  return advances;
}

bool CTextContext::GetTextExtent(const char* text, int length, int* width, int* height) const {
  if (m_font == nullptr || text == nullptr || length < 0) return false;
  const std::vector<int> advances = NaturalAdvances(reinterpret_cast<const uint8_t*>(text), length);
  if (width) *width = std::accumulate(advances.begin(), advances.end(), 0);
  if (height) *height = m_font->Metrics().height;
  return true;
}

bool CTextContext::GetCharacterPlacement(const char* text, int length,
                                         CharacterPlacement* placement) const {
  if (m_font == nullptr || text == nullptr || length < 0 || placement == nullptr) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  const CCodePage& codePage = FontCodePage(*m_font);
  const std::vector<int> advances = NaturalAdvances(bytes, length);
  placement->order.assign(static_cast<size_t>(length), 0);
  placement->advances.clear();
  // Our fonts neither reorder nor ligate: each character is one position.
  for (int i = 0; i < length; ++i) {
    const int position = static_cast<int>(placement->advances.size());
    placement->order[i] = position;
    // Both bytes of a pair share one position: a pair followed by a single byte gives order 0, 0,
    // 1 and a count of 2.
    if (codePage.IsLeadByte(bytes[i]) && i + 1 < length) placement->order[++i] = position;
    placement->advances.push_back(advances[i]);
  }
  placement->count = static_cast<int>(placement->advances.size());
  return true;
}

void CTextContext::SetTextJustification(int extra, int breakCount) {
  m_justifyExtra = breakCount > 0 ? extra : 0;
  m_justifyCount = breakCount > 0 ? breakCount : 0;
}

bool CTextContext::ExtTextOut(int x, int y, uint32_t /*flags*/, const char* text, int length,
                              const int* advances, int penOffset) {
  if (m_font == nullptr || text == nullptr || length <= 0) return m_font != nullptr;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text);
  // Declared out here because `advances` may point into it until DrawRun returns.
  std::vector<int> natural;
  if (advances == nullptr) {
    natural = NaturalAdvances(bytes, length);
    advances = natural.data();
  }
  if (m_backMode == BackMode::Opaque) {
    // With x 100, penOffset -2 and steps adding up to 50, the pen runs from 98 to 148 and the box
    // covers 100 to 148. It is filled before the glyphs, which it would otherwise cover.
    const int width = penOffset + std::accumulate(advances, advances + length, 0);
    FillSolid(m_target, x, y, width, m_font->Metrics().height, m_backColor);
  }
  m_font->DrawRun(m_target, x + penOffset, y, bytes, length, advances, m_textColor);
  return true;
}

}  // namespace plat
