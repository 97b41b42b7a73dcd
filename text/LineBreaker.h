#pragma once

class CTextFont;

// Chooses where a line that overflows may end. The layout passes the start
// of the paragraph and `end`, the position just after the shortest run of the
// current line that overflows; the result is where the next line begins, with
// `*skipCount` characters to drop there before any break characters. A
// result at or before the line's start means the line has no break point.
class CLineBreaker {
 public:
  explicit CLineBreaker(const CTextFont* font) : m_font(font) {}
  virtual ~CLineBreaker() = default;
  CLineBreaker(const CLineBreaker&) = delete;
  CLineBreaker& operator=(const CLineBreaker&) = delete;

  virtual const char* FindBreak(const char* paragraphStart, const char* end, int* skipCount) = 0;

 protected:
  const CTextFont* m_font;
};
