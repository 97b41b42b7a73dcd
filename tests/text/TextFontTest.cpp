/*
 * Checks how a CTextFont picks its line breaker and glyph engine from the selected font's
 * character set, and what the three engines measure and draw. Select looks at the font and fills
 * in the record; the engine then measures parts of a run or passes it to the font's DrawRun, where
 * the fixed-width font records the pen steps. Expected widths are therefore plain sums of 10 and
 * 20 pixels plus each engine's share of the extra. The engines round that share differently, which
 * is why the same text gives different numbers.
 */
#include "text/TextFont.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/text/FixedWidthFont.h"
#include "text/AbcGlyphEngine.h"
#include "text/FarEastLineBreakers.h"
#include "text/JustifyGlyphEngine.h"
#include "text/PlacementGlyphEngine.h"
#include "text/WesternLineBreaker.h"

namespace {

// An empty pointer gives false, since dynamic_cast turns null into null; an object of a class
// derived from T counts as a T.
template <typename T, typename P>
bool Is(const std::unique_ptr<P>& p) {
  return dynamic_cast<const T*>(p.get()) != nullptr;
}

TEST(TextFont, ScriptOfTheFontChoosesBreakerAndEngine) {
  plat::CTextContext context;
  {
    CFixedWidthFont ansi(0);
    CTextFont font;
    font.Select(&context, &ansi);
    EXPECT_TRUE(Is<CWesternLineBreaker>(font.breaker));
    ASSERT_TRUE(Is<CAbcGlyphEngine>(font.engine));
    // The cast relies on the ASSERT before it, which ends the test if the engine is of another
    // type.
    EXPECT_EQ(static_cast<CAbcGlyphEngine*>(font.engine.get())->TableEntries(), 256);
    EXPECT_EQ(font.cellHeight, CFixedWidthFont::kCellHeight);
    EXPECT_EQ(font.averageCharWidth, CFixedWidthFont::kCharWidth);
    EXPECT_FALSE(font.doubleByte);
  }
  {
    CFixedWidthFont japanese(128);
    CTextFont font;
    font.Select(&context, &japanese);
    EXPECT_TRUE(Is<CJapaneseLineBreaker>(font.breaker));
    ASSERT_TRUE(Is<CAbcGlyphEngine>(font.engine));
    EXPECT_EQ(static_cast<CAbcGlyphEngine*>(font.engine.get())->TableEntries(), 65536);
    EXPECT_TRUE(font.doubleByte);
  }
  {
    CFixedWidthFont hebrew(177);
    CTextFont font;
    // The flag is shared by all font records, so it is turned on again below and stays so for
    // later tests.
    CTextFont::windowsNT = false;
    font.Select(&context, &hebrew);
    EXPECT_TRUE(Is<CJustifyGlyphEngine>(font.engine));
    EXPECT_TRUE(font.rightToLeft);
    CTextFont::windowsNT = true;
    // A second font object is needed because selecting the same one again would keep the engine
    // already chosen.
    CFixedWidthFont hebrew2(177);
    font.Select(&context, &hebrew2);
    EXPECT_TRUE(Is<CAbcGlyphEngine>(font.engine));
    EXPECT_TRUE(font.rightToLeft);
  }
  {
    CFixedWidthFont thai(222);
    CTextFont font;
    font.Select(&context, &thai);
    EXPECT_TRUE(Is<CPlacementGlyphEngine>(font.engine));
    EXPECT_TRUE(font.thai);
    // The forced script wins over the font's character set for the breaker and the script flags,
    // but selecting the same font does not choose a new engine.
    font.forcedScript = 5;  // Korean
    font.Select(&context, &thai);
    EXPECT_TRUE(Is<CKoreanLineBreaker>(font.breaker));
    EXPECT_TRUE(Is<CPlacementGlyphEngine>(font.engine)) << "the same font keeps its engine";
    EXPECT_FALSE(font.thai);
  }
}

TEST(TextFont, AssignmentCopiesOnlyCreationParameters) {
  CTextFont from;
  from.height = 30;
  from.weight = 700;
  from.charSet = 204;
  from.lineBreakMode = 0;
  CTextFont to;
  to = from;
  EXPECT_EQ(to.height, 30);
  EXPECT_EQ(to.weight, 700);
  EXPECT_EQ(to.charSet, 204u);
  // The target keeps its own 1 rather than taking the 0 set in the source.
  EXPECT_EQ(to.lineBreakMode, 1);
}

// A font record over the fixed-width font, measuring and drawing through the
// engine its script chooses or one put in its place.
class EngineFixture : public ::testing::Test {
 protected:
  void TearDown() override { plat::SetProcessCodePage(1252); }

  void Select(int charSet) {
    // The new font is made while the old one still exists, so the two cannot share an address and
    // Select cannot take one for the other.
    fixed = std::make_unique<CFixedWidthFont>(charSet);
    font.Select(&context, fixed.get());
  }
  template <typename Engine>
  void Use(int codePage, int charSet) {
    plat::SetProcessCodePage(codePage);
    Select(charSet);
    // This must come after Select, which chooses an engine of its own that is replaced here.
    font.SetEngine(std::make_unique<Engine>(&font));
  }
  int Width(const char* text, int extra = 0, int startByte = 0, int chars = -1) {
    // The extent starts at -1, so a result of -1 tells that Measure did not write to it.
    TextSize size{-1, -1};
    font.engine->Measure(&context, text, static_cast<int>(std::strlen(text)), &size, extra,
                         startByte, chars);
    return size.cx;
  }
  // The pen steps of the one run that drawing `text` at (7, 9) gives.
  std::vector<int> DrawnAdvances(const char* text, int extra) {
    fixed->runs.clear();
    font.engine->Draw(&context, text, static_cast<int>(std::strlen(text)), 7, 9, false, extra);
    // Any number of runs but one gives an empty list, which fails the comparison in the caller.
    if (fixed->runs.size() != 1) return {};
    EXPECT_EQ(fixed->runs[0].x, 7);
    EXPECT_EQ(fixed->runs[0].y, 9);
    return fixed->runs[0].advances;
  }

  // Members are destroyed in reverse order, so the font record goes before the context and the
  // font it was selected with.
  std::unique_ptr<CFixedWidthFont> fixed;
  plat::CTextContext context;
  CTextFont font;
};

class AbcEngine : public EngineFixture {};
class PlacementEngine : public EngineFixture {};
class JustifyEngine : public EngineFixture {};

TEST_F(AbcEngine, JustificationSpreadsByASinglePrecisionCarry) {
  plat::SetProcessCodePage(1252);
  Select(0);
  // Ten pixels over three blanks: 3.3333333f each leaves the last carry just
  // under 4, so each blank gets 3 and one pixel is never handed out.
  const char* text = "a b c d";
  for (int blank : {1, 3, 5}) EXPECT_EQ(Width(text, 10, blank, 1), 13) << blank;
  // Seven characters of 10 pixels and three blanks with 3 extra each: 70 + 9 = 79.
  EXPECT_EQ(Width(text, 10), 79);
  EXPECT_EQ(Width(text, 10, 2, 0), -1) << "zero characters leave the extent alone";
}

TEST_F(AbcEngine, DoubleByteCodesStayInsideTheirTables) {
  plat::SetProcessCodePage(932);
  Select(128);
  // The literal is split in two because "a" is a hex digit and would otherwise be read as part of
  // the escape before it.
  EXPECT_EQ(Width("\x82\xA0" "a"), 30) << "a double-byte character and a single one";
  EXPECT_EQ(Width("a\x82"), 20) << "a lead byte ending the run is a character of its own";
  // The same text with a single-byte font: the pair is measured from its two
  // bytes instead of an index past the 256-entry table.
  Select(0);
  EXPECT_EQ(Width("\x82\xA0"), 20);
  EXPECT_EQ(Width("\x82"), 10);
  plat::SetProcessCodePage(1252);
}

TEST_F(AbcEngine, DrawsWithAdvancesInTrailSlots) {
  plat::SetProcessCodePage(932);
  Select(128);
  font.engine->Draw(&context, "\x82\xA0" "b\x82", 4, 7, 9, false, 0);
  ASSERT_EQ(fixed->runs.size(), 1u);
  EXPECT_EQ(fixed->runs[0].x, 7);
  EXPECT_EQ(fixed->runs[0].y, 9);
  // A pair has 0 in its lead byte's slot and its full 20 in the trail byte's, so the list keeps
  // one entry per byte. The lead byte at the end has no partner and gets an advance of 10.
  EXPECT_EQ(fixed->runs[0].advances, (std::vector<int>{0, 20, 10, 10}));
  plat::SetProcessCodePage(1252);
}

// The part to measure starts at byte startByte and covers chars characters, a pair counting as
// one; -1 means up to the end.
struct MeasureCase {
  int codePage, charSet;
  const char* text;
  int extra, startByte, chars;
  int width;  // -1: the extent is left alone
  const char* why;
};

const char* const kDoubleByte = "\x82\xA0" "a";  // 20 + 10 pixels

TEST_F(PlacementEngine, MeasuresPartsOfAJustifiedRun) {
  // The part of three characters from byte 2 is "b", a blank and "c": 30 pixels and the blank's 3
  // make 33.
  const MeasureCase cases[] = {
      {1252, 0, "a b c d", 0, 0, -1, 70, "the whole run"},
      {1252, 0, "a b c d", 10, 0, -1, 79, "3.3333333f per blank leaves a pixel unspent"},
      {1252, 0, "a b c d", 10, 1, 1, 13, "the first blank"},
      {1252, 0, "a b c d", 10, 5, 1, 13, "the last blank: its carry stays under 4"},
      {1252, 0, "a b c d", 10, 2, 3, 33, "a part from a character past the start"},
      {1252, 0, "a b c d", 10, 2, 0, -1, "no characters"},
      {932, 128, kDoubleByte, 0, 0, -1, 30, "a double-byte character is one position"},
      {932, 128, kDoubleByte, 0, 0, 1, 20, "counted as one character"},
      {932, 128, kDoubleByte, 0, 2, 1, 10, "the character after it"},
  };
  for (const MeasureCase& c : cases) {
    // Each case gets a new font and engine, so no justification carries over from the case before.
    Use<CPlacementGlyphEngine>(c.codePage, c.charSet);
    EXPECT_EQ(Width(c.text, c.extra, c.startByte, c.chars), c.width) << c.why;
  }
}

TEST_F(PlacementEngine, DrawsWithPositionAdvancesInTrailSlots) {
  Use<CPlacementGlyphEngine>(1252, 0);
  // Each blank is due 2.5 pixels: the first gets 2, and the half carried over makes the second 3.
  EXPECT_EQ(DrawnAdvances("a b c", 5), (std::vector<int>{10, 12, 10, 13, 10}));
  Use<CPlacementGlyphEngine>(932, 128);
  EXPECT_EQ(DrawnAdvances("\x82\xA0" "b", 0), (std::vector<int>{0, 20, 10}));
}

TEST_F(JustifyEngine, MeasuresByExtentsWithTheBlanksShareOfTheExtra) {
  // The share is worked out for all blanks of the part together and then rounded: two of three
  // blanks get 20 / 3 = 6.67, so 7, and 30 + 7 = 37. The whole run thus receives all 10 pixels,
  // where the carry of the other engines loses one.
  const MeasureCase cases[] = {
      {1252, 0, "a b c d", 0, 0, -1, 70, "the whole run"},
      {1252, 0, "a b c d", 10, 0, -1, 80, "every pixel: 3 x 10 / 3"},
      {1252, 0, "a b c d", 10, 1, 1, 13, "one blank: 10 / 3 rounded"},
      {1252, 0, "a b c d", 10, 1, 3, 37, "two blanks: 20 / 3 rounded up"},
      {1252, 0, "a b c d", 10, 2, 1, 10, "a letter takes no extra"},
      {1252, 0, "a b c d", 10, 2, 0, -1, "no characters"},
      {1252, 0, "abc", 10, 0, -1, 30, "no blank to take the extra"},
      {932, 128, kDoubleByte, 0, 0, -1, 30, "a double-byte character measured whole"},
      {932, 128, kDoubleByte, 0, 2, 1, 10, "the character after it"},
  };
  for (const MeasureCase& c : cases) {
    Use<CJustifyGlyphEngine>(c.codePage, c.charSet);
    EXPECT_EQ(Width(c.text, c.extra, c.startByte, c.chars), c.width) << c.why;
  }
}

TEST_F(JustifyEngine, DrawingSpreadsTheExtraOnlyForItsOwnRun) {
  Use<CJustifyGlyphEngine>(1252, 0);
  // Here the first blank's 2.5 is rounded up to 3 and the second gets the 2 that remain, the
  // reverse of the placement engine's order.
  EXPECT_EQ(DrawnAdvances("a b c", 5), (std::vector<int>{10, 13, 10, 12, 10}));
  // This call comes right after a justified one on the same engine, so an extra left set would
  // show up in its blank.
  EXPECT_EQ(DrawnAdvances("a b", 0), (std::vector<int>{10, 10, 10})) << "justification is reset";
  EXPECT_EQ(DrawnAdvances("abc", 5), (std::vector<int>{10, 10, 10})) << "no blank, no extra";
}

}  // namespace
