/*
 * Keeps links from overlapping or adjoining at the new link's ends, and files their rectangles by
 * line for a resumable walk that FirstRect restarts.
 */
#include "text/TextLinkSet.h"

#include "text/MultiByte.h"

bool CTextLinkSet::Add(const char* first, int chars, int value) {
  if (first == nullptr) return false;
  const char* after = AdvanceCharsInString(first, chars);
  for (const TextLink& link : m_links) {
    const char* linkAfter = AdvanceCharsInString(link.first, link.chars);
    // The end counts as touching: with single-byte text, a link of 3 characters at offset 0
    // refuses a start at 3 but accepts one at 4.
    const auto touches = [&](const char* p) { return p >= link.first && p <= linkAfter; };
    if (touches(first) || touches(after)) return false;
  }
  m_links.push_back({first, chars, value});
  return true;
}

void CTextLinkSet::ClearRects() {
  m_rectsByLine.clear();
  m_walkLine = m_walkIndex = 0;
}

void CTextLinkSet::Clear() {
  ClearRects();
  m_links.clear();
}

void CTextLinkSet::AddRect(const TextLinkRect& rect) {
  if (rect.line < 0) return;
  if (m_rectsByLine.size() <= static_cast<size_t>(rect.line)) m_rectsByLine.resize(rect.line + 1);
  m_rectsByLine[rect.line].push_back(rect);
}

const TextLinkRect* CTextLinkSet::FirstRect() {
  m_walkLine = 0;
  m_walkIndex = 0;
  return NextRect();
}

const TextLinkRect* CTextLinkSet::NextRect() {
  while (m_walkLine < m_rectsByLine.size()) {
    const std::vector<TextLinkRect>& line = m_rectsByLine[m_walkLine];
    // The pointer goes into the line's vector, so a later AddRect or ClearRects can invalidate it.
    if (m_walkIndex < line.size()) return &line[m_walkIndex++];
    ++m_walkLine;
    m_walkIndex = 0;
  }
  return nullptr;
}
