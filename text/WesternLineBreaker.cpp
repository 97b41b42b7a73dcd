#include "text/WesternLineBreaker.h"

#include "text/MultiByte.h"
#include "text/TextFont.h"

bool CWesternLineBreaker::IsBlank(char c) const {
  return c == m_font->breakChar || c == m_font->blankChar;
}

const char* CWesternLineBreaker::FindBreak(const char* paragraphStart, const char* end,
                                           const char* /*paragraphEnd*/, int* skipCount) {
  *skipCount = 0;
  if (end <= paragraphStart) return paragraphStart;
  // The scan starts at the last character of the overflowing run. When that
  // is a blank after a mark, the line can end in those blanks with the mark
  // on it, so the punctuation rule only needs to act when the mark itself
  // overflows.
  const char* p = PrevChar(paragraphStart, end);
  bool keepMarkWithWord = *p == '?' || *p == '!' || *p == ':';
  while (p > paragraphStart) {
    if (!IsBlank(*p)) {
      p = PrevChar(paragraphStart, p);
      continue;
    }
    // A run of blanks ending at p: find its first blank.
    const char* first = p;
    int length = 1;
    while (first > paragraphStart && IsBlank(*PrevChar(paragraphStart, first))) {
      first = PrevChar(paragraphStart, first);
      ++length;
    }
    if (!keepMarkWithWord) {
      *skipCount = length;
      return first;
    }
    keepMarkWithWord = false;
    p = PrevChar(paragraphStart, first);
  }
  return paragraphStart;
}
