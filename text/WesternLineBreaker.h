#pragma once

#include "text/LineBreaker.h"

// Breaks at blanks (the font's break character and TAB). French typography
// puts a space before "?", "!" and ":", so a line never ends in that space:
// the mark stays with its word.
class CWesternLineBreaker final : public CLineBreaker {
 public:
  using CLineBreaker::CLineBreaker;

  using CLineBreaker::FindBreak;
  const char* FindBreak(const char* paragraphStart, const char* end, const char* paragraphEnd,
                        int* skipCount) override;

 private:
  bool IsBlank(char c) const;
};
