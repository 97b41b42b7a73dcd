#pragma once

class CTextFont;

// Chooses where a line that overflows may end. The layout passes the start
// of the paragraph, `end`, the position just after the shortest run of the
// current line that overflows, and the paragraph's end (what follows the run
// may decide whether a mark can stay on the line); the result is where the
// next line begins, with `*skipCount` characters to drop there before any
// break characters. A result at or before the line's start means the line
// has no break point.
class CLineBreaker {
 public:
  explicit CLineBreaker(const CTextFont* font) : m_font(font) {}
  virtual ~CLineBreaker() = default;
  CLineBreaker(const CLineBreaker&) = delete;
  CLineBreaker& operator=(const CLineBreaker&) = delete;

  virtual const char* FindBreak(const char* paragraphStart, const char* end,
                                const char* paragraphEnd, int* skipCount) = 0;

  // For a paragraph that ends where the overflowing run ends.
  const char* FindBreak(const char* paragraphStart, const char* end, int* skipCount) {
    return FindBreak(paragraphStart, end, end, skipCount);
  }

 protected:
  const CTextFont* m_font;
};
