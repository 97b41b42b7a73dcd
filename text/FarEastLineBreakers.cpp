/*
 * Finds where a line of Far-East text ends, in double-byte code pages. Each script's marks are
 * expanded from code ranges into bit sets indexed by character code. A constructor hands its
 * script's sets to the shared base, which keeps only a pointer and references, so the sets must
 * outlive the breakers. FindBreak takes the character that overflowed, lets it hang if the script
 * allows, and otherwise moves the break back a character at a time, asking Holds about the marks
 * on either side.
 */
#include "text/FarEastLineBreakers.h"

#include <cctype>
#include <initializer_list>

#include "text/MultiByte.h"

namespace {

// Codes first..last taking every `step`-th one.
struct CodeRange {
  unsigned first;
  unsigned last;
  // Opening and closing marks alternate in stretches of these code pages, so a step of 2 picks one
  // kind: 0x8165, 0x8167 up to 0x8179 open, while the closing set starts at 0x8166. A step of 0
  // would keep MakeSet looping.
  unsigned step = 1;
};

CodeSet MakeSet(std::initializer_list<CodeRange> ranges) {
  CodeSet set;
  for (const CodeRange& r : ranges) {
    for (unsigned code = r.first; code <= r.last; code += r.step) set.set(code);
  }
  return set;
}

CodeRange One(unsigned code) { return {code, code, 1}; }

// Shift-JIS.
const CodeSet kJapaneseMayHang =
    MakeSet({One(0x2C), One(0x2E), One(0xA1), One(0xA4), {0x8141, 0x8144}});
const CodeSet kJapaneseNotAtEnd =
    MakeSet({One(0x24), One(0x28), One(0x5B), One(0x5C), One(0x7B), One(0xA2),
             {0x8165, 0x8179, 2}, One(0x818F), One(0x8190), One(0x8192)});
// Holds every Japanese mark that may hang as well: one that cannot hang takes the character before
// it down to the next line.
const CodeSet kJapaneseNotAtStart = MakeSet(
    {One(0x21), One(0x25), One(0x29), One(0x2C), One(0x2E), One(0x3F), One(0x5D), One(0x7D),
     One(0xA1), {0xA3, 0xA5}, {0xA7, 0xB0}, One(0xDE), One(0xDF), {0x8141, 0x814B},
     {0x8152, 0x8155}, One(0x8158), One(0x815B), {0x8166, 0x817A, 2}, {0x818B, 0x818E},
     One(0x8191), One(0x8193), One(0x81F1), {0x829F, 0x82A7, 2}, One(0x82C1),
     {0x82E1, 0x82E5, 2}, One(0x82EC), {0x8340, 0x8348, 2}, One(0x8362), {0x8383, 0x8387, 2},
     One(0x838E), One(0x8395), One(0x8396)});

// GB2312.
const CodeSet kSimplifiedMayHang = MakeSet({One(0x21), One(0x29), One(0x2C), One(0x2E), One(0x3A),
                                            One(0x3B), One(0x3F), One(0x5D), One(0x7D)});
const CodeSet kSimplifiedNotAtEnd =
    MakeSet({One(0x28), One(0x5B), One(0x7B), {0xA1AE, 0xA1BE, 2}, One(0xA3A8), One(0xA3AE),
             {0xA3B0, 0xA3B9}, One(0xA3DB), One(0xA3FB)});
const CodeSet kSimplifiedNotAtStart = MakeSet(
    {One(0x21), One(0x29), One(0x2C), One(0x2E), One(0x3A), One(0x3B), One(0x3F), One(0x5D),
     One(0x7D), {0xA1A2, 0xA1AD}, {0xA1AF, 0xA1BF, 2}, One(0xA1C3), One(0xA3A1), One(0xA3A2),
     One(0xA3A7), One(0xA3A9), One(0xA3AC), One(0xA3AE), One(0xA3BA), One(0xA3BB), One(0xA3BF),
     One(0xA3DD), One(0xA3E0), One(0xA3FC), One(0xA3FD)});

// Big5.
const CodeSet kTraditionalMayHang = kSimplifiedMayHang;
const CodeSet kTraditionalNotAtEnd =
    MakeSet({One(0x28), One(0x5B), One(0x7B), {0xA15D, 0xA17D, 2}, {0xA1A1, 0xA1AB, 2}});
const CodeSet kTraditionalNotAtStart =
    MakeSet({One(0x21), One(0x29), One(0x2C), One(0x2E), One(0x3A), One(0x3B), One(0x3F),
             One(0x5D), One(0x7D), {0xA141, 0xA15C}, {0xA15E, 0xA17E, 2}, {0xA1A2, 0xA1AC, 2}});

// Hangul.
const CodeSet kKoreanNotAtEnd =
    MakeSet({One(0x28), One(0x5B), One(0x5C), One(0x7B), {0xA1AE, 0xA1BC, 2}, One(0xA3A4),
             One(0xA3A8), One(0xA3DB), One(0xA3DC), One(0xA3FB)});
const CodeSet kKoreanNotAtStart = MakeSet(
    {One(0x21), One(0x25), One(0x29), One(0x2C), One(0x2E), One(0x3A), One(0x3B), One(0x3F),
     One(0x5D), One(0x7D), One(0xA1A2), {0xA1AF, 0xA1BD, 2}, {0xA1C6, 0xA1C9}, One(0xA1CB),
     One(0xA3A1), One(0xA3A5), One(0xA3A9), One(0xA3AC), One(0xA3AE), One(0xA3BA), One(0xA3BB),
     One(0xA3BF), One(0xA3DC), One(0xA3DD), One(0xA3FD)});

}  // namespace

bool CFarEastLineBreaker::Holds(const CodeSet& set, const char* p, const char* end) const {
  const char* next = NextChar(p, end);
  unsigned code = static_cast<unsigned char>(*p);
  // Bytes 0x81 0x41 are tested as 0x8141; two bytes give at most 0xFFFF, within the set's 65536
  // bits.
  if (next - p == 2) return set.test(code * 256 + static_cast<unsigned char>(p[1]));
  // The tables are compared without regard to letter case.
  return set.test(code) || set.test(static_cast<unsigned char>(std::tolower(code))) ||
         set.test(static_cast<unsigned char>(std::toupper(code)));
}

const char* CFarEastLineBreaker::FindBreak(const char* paragraphStart, const char* end,
                                           const char* paragraphEnd, int* skipCount) {
  *skipCount = 0;
  if (end <= paragraphStart) return paragraphStart;
  // The character that did not fit. PrevChar is needed because a Shift-JIS trail byte can equal a
  // single-byte mark such as 0x5B.
  const char* r = PrevChar(paragraphStart, end);
  // A mark hangs only when what follows it may start a line: a closing
  // bracket after a hanging full stop would otherwise start the next one.
  const bool nextMayStart = end >= paragraphEnd || !Holds(m_notAtLineStart, end, paragraphEnd);
  if (m_mayHang != nullptr && nextMayStart && Holds(*m_mayHang, r, end)) return NextChar(r, end);
  // An opening mark goes down with what follows it: in "A(B" with B overflowing, r moves from B to
  // the bracket.
  while (r > paragraphStart && Holds(m_notAtLineEnd, PrevChar(paragraphStart, r), end)) {
    r = PrevChar(paragraphStart, r);
  }
  while (r > paragraphStart && Holds(m_notAtLineStart, r, end)) r = PrevChar(paragraphStart, r);
  // In Japanese "AB)" the bracket may not start a line, so the break falls before B. Stepping back
  // can reach paragraphStart, which leaves the line empty.
  return r;
}

CJapaneseLineBreaker::CJapaneseLineBreaker(const CTextFont* font)
    : CFarEastLineBreaker(font, &kJapaneseMayHang, kJapaneseNotAtEnd, kJapaneseNotAtStart) {}

CSimplifiedChineseLineBreaker::CSimplifiedChineseLineBreaker(const CTextFont* font)
    : CFarEastLineBreaker(font, &kSimplifiedMayHang, kSimplifiedNotAtEnd, kSimplifiedNotAtStart) {}

CTraditionalChineseLineBreaker::CTraditionalChineseLineBreaker(const CTextFont* font)
    : CFarEastLineBreaker(font, &kTraditionalMayHang, kTraditionalNotAtEnd,
                          kTraditionalNotAtStart) {}

// Null turns hanging off, so an overflowing full stop moves down together with the character
// before it.
CKoreanLineBreaker::CKoreanLineBreaker(const CTextFont* font)
    : CFarEastLineBreaker(font, nullptr, kKoreanNotAtEnd, kKoreanNotAtStart) {}
