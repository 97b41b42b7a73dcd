#pragma once

#include <bitset>

#include "text/LineBreaker.h"

// Characters of a Far-East code page by their code (a single byte, or lead *
// 256 + trail), as the line-break rules list them.
using CodeSet = std::bitset<65536>;

// The rules of the Far-East scripts: a line may end between any two
// characters, except after an opening mark, before a closing mark, and
// (except in Korean) a closing mark that overflows may hang past the edge
// unless what follows it may not start a line.
class CFarEastLineBreaker : public CLineBreaker {
 public:
  using CLineBreaker::FindBreak;
  const char* FindBreak(const char* paragraphStart, const char* end, const char* paragraphEnd,
                        int* skipCount) override;

 protected:
  CFarEastLineBreaker(const CTextFont* font, const CodeSet* mayHang, const CodeSet& notAtLineEnd,
                      const CodeSet& notAtLineStart)
      : CLineBreaker(font), m_mayHang(mayHang), m_notAtLineEnd(notAtLineEnd),
        m_notAtLineStart(notAtLineStart) {}

 private:
  bool Holds(const CodeSet& set, const char* p, const char* end) const;

  const CodeSet* m_mayHang;  // null: nothing hangs
  const CodeSet& m_notAtLineEnd;
  const CodeSet& m_notAtLineStart;
};

class CJapaneseLineBreaker final : public CFarEastLineBreaker {
 public:
  explicit CJapaneseLineBreaker(const CTextFont* font);
};

class CSimplifiedChineseLineBreaker final : public CFarEastLineBreaker {
 public:
  explicit CSimplifiedChineseLineBreaker(const CTextFont* font);
};

class CTraditionalChineseLineBreaker final : public CFarEastLineBreaker {
 public:
  explicit CTraditionalChineseLineBreaker(const CTextFont* font);
};

class CKoreanLineBreaker final : public CFarEastLineBreaker {
 public:
  explicit CKoreanLineBreaker(const CTextFont* font);
};
