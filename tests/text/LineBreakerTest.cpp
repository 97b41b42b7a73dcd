/*
 * Feeds lines that have grown too long to the line breakers and checks where each one ends the
 * line. A case gives the text, the point just after the overflowing run and, where it matters, the
 * paragraph's end; CheckBreaks turns these into pointers and compares the break and the blanks to
 * skip. The process code page decides which bytes form pairs, so each test sets it before its
 * checks, and those that change it to 932 set it back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/text/CodePage.h"
#include "text/FarEastLineBreakers.h"
#include "text/TextFont.h"
#include "text/WesternLineBreaker.h"

namespace {

// Offsets count bytes, so a double-byte character takes two. The next line begins at expected +
// skip: in "one  two" the break at 3 skips 2 blanks and goes on at byte 5.
struct BreakCase {
  const char* text;
  int overflowEnd;  // bytes from the start: just after the overflowing run
  int expected;     // -1: no break point
  int skip;
  const char* why;
  int paragraphEnd = -1;  // bytes from the start; -1: where the overflowing run ends
};

// The font record is never given a font to select, so the breakers work here from the characters
// alone.
template <typename Breaker>
void CheckBreaks(const BreakCase* cases, size_t count) {
  CTextFont font;
  Breaker breaker(&font);
  for (size_t i = 0; i < count; ++i) {
    const BreakCase& c = cases[i];
    int skip = -1;
    const int paragraphEnd = c.paragraphEnd < 0 ? c.overflowEnd : c.paragraphEnd;
    const char* result =
        breaker.FindBreak(c.text, c.text + c.overflowEnd, c.text + paragraphEnd, &skip);
    if (c.expected < 0) {
      // A breaker reports that it found nothing by returning the line's start or a place before
      // it. The skip count is not checked then.
      EXPECT_LE(result, c.text) << c.why;
    } else {
      EXPECT_EQ(result - c.text, c.expected) << c.why;
      EXPECT_EQ(skip, c.skip) << c.why;
    }
  }
}

TEST(WesternLineBreaker, BreaksBeforeBlankRuns) {
  plat::SetProcessCodePage(1252);
  // In "a word !" the blank at byte 6 stands before a mark and is passed over, so the one at byte
  // 1 is taken. In "a word! b" the mark touches its word and the blank at byte 7 serves.
  const BreakCase cases[] = {
      {"one two", 6, 3, 1, "the line ends before the blank"},
      {"one  two", 7, 3, 2, "two blanks are both skipped"},
      {"one\ttwo", 6, 3, 1, "TAB is a blank"},
      {"word !", 6, -1, 0, "a spaced mark keeps its word: no other blank"},
      {"a word !", 8, 1, 1, "a spaced mark moves with its word"},
      {"a word ?", 8, 1, 1, "question mark too"},
      {"a word :", 8, 1, 1, "colon too"},
      {"a word! b", 9, 7, 1, "a mark without space does not hold"},
      {"longword", 6, -1, 0, "no blank: no break point"},
  };
  CheckBreaks<CWesternLineBreaker>(cases, std::size(cases));
}

TEST(JapaneseLineBreaker, KeepsMarksWhereJapaneseTypographyWantsThem) {
  plat::SetProcessCodePage(932);
  // Hiragana a (82A0), ideographic comma (8141), corner brackets (8175, 8176).
  const std::string a = "\x82\xA0";
  const std::string comma = "\x81\x41";
  const std::string open = "\x81\x75";
  const std::string close = "\x81\x76";
  const std::string hang = a + a + comma + a;
  const std::string opening = a + a + open + a + a;
  const std::string closing = a + a + a + close + a;
  const std::string plain = a + a + a;
  // In the opening case the character at bytes 6 and 7 overflows; a break at 6 would leave the
  // bracket at the line's end, so it moves back to 4. In the closing case the bracket itself
  // overflows and may not start a line, so the character at 4 goes with it. The strings above must
  // outlive the cases, which only hold their pointers.
  const BreakCase cases[] = {
      {hang.c_str(), 6, 6, 0, "an overflowing comma hangs: the break follows it"},
      {opening.c_str(), 8, 4, 0, "an opening bracket goes down with the next character"},
      {closing.c_str(), 8, 4, 0, "a closing bracket pulls the character before it down"},
      {plain.c_str(), 6, 4, 0, "between any two ideographs"},
  };
  CheckBreaks<CJapaneseLineBreaker>(cases, std::size(cases));
  plat::SetProcessCodePage(1252);
}

TEST(JapaneseLineBreaker, AMarkHangsOnlyWhenWhatFollowsMayStartALine) {
  plat::SetProcessCodePage(932);
  // Corner brackets (8175, 8176), hiragana a, ri, ga, to, u, small a (82A0, 82E8,
  // 82AA, 82C6, 82A4, 829F), full stop (8142), long-vowel mark (815B).
  const std::string thanks = "\x81\x75\x82\xA0\x82\xE8\x82\xAA\x82\xC6\x82\xA4\x81\x42"
                             "\x81\x76\x82\xC6";
  const std::string a = "\x82\xA0";
  const std::string stop = "\x81\x42";
  const std::string smallKana = a + a + a + stop + "\x82\x9F";
  const std::string longVowel = a + a + a + stop + "\x81\x5B";
  const std::string plain = a + a + a + stop + a;
  // The full stop of the first text fills bytes 12 and 13. If it hung, the closing bracket at 14
  // would start the next line, so the break goes back to 10, before the character at 10 and 11.
  // With the paragraph ending at 14 nothing follows, and the stop may hang.
  const BreakCase cases[] = {
      {thanks.c_str(), 14, 10, 0, "a closing bracket may not start a line: u goes down with both marks", 18},
      {thanks.c_str(), 14, 14, 0, "at the paragraph's end the full stop hangs", 14},
      {smallKana.c_str(), 8, 4, 0, "nor may a small kana", 10},
      {longVowel.c_str(), 8, 4, 0, "nor the long-vowel mark", 10},
      {plain.c_str(), 8, 8, 0, "an ordinary character after the mark lets it hang", 10},
  };
  CheckBreaks<CJapaneseLineBreaker>(cases, std::size(cases));
  // The comma at byte 3 overflows, but hanging it would put the parenthesis first on the next
  // line. So "c" goes down with both marks and the break falls at 2.
  const BreakCase chinese[] = {{"abc,)", 4, 2, 0, "a closing parenthesis keeps the comma from hanging", 5}};
  CheckBreaks<CSimplifiedChineseLineBreaker>(chinese, std::size(chinese));
  CheckBreaks<CTraditionalChineseLineBreaker>(chinese, std::size(chinese));
  plat::SetProcessCodePage(1252);
}

TEST(KoreanLineBreaker, NothingHangs) {
  plat::SetProcessCodePage(1252);
  // In "abc," the break cannot come right before the comma, so it takes "c" along. In "ab(c" a
  // break at 3 would end the line with the parenthesis, so it falls at 2 as well.
  const BreakCase cases[] = {
      {"abc,", 4, 2, 0, "a comma may not start a line, and Korean has no hanging"},
      {"ab(c", 4, 2, 0, "an opening parenthesis goes down"},
  };
  CheckBreaks<CKoreanLineBreaker>(cases, std::size(cases));
  // The same text and overflow as the first Korean case, but here the break follows the comma at 4
  // instead of falling back to 2.
  const BreakCase chinese[] = {{"abc,", 4, 4, 0, "Chinese lets the comma hang"}};
  CheckBreaks<CSimplifiedChineseLineBreaker>(chinese, std::size(chinese));
}

}  // namespace
