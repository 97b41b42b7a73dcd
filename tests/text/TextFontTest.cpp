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
    CTextFont::windowsNT = false;
    font.Select(&context, &hebrew);
    EXPECT_TRUE(Is<CJustifyGlyphEngine>(font.engine));
    EXPECT_TRUE(font.rightToLeft);
    CTextFont::windowsNT = true;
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
  EXPECT_EQ(to.lineBreakMode, 1);
}

class AbcEngine : public ::testing::Test {
 protected:
  void Select(int charSet) {
    fixed = std::make_unique<CFixedWidthFont>(charSet);
    font.Select(&context, fixed.get());
  }
  int Width(const char* text, int extra = 0, int startByte = 0, int chars = -1) {
    TextSize size{-1, -1};
    font.engine->Measure(&context, text, static_cast<int>(std::strlen(text)), &size, extra,
                         startByte, chars);
    return size.cx;
  }

  std::unique_ptr<CFixedWidthFont> fixed;
  plat::CTextContext context;
  CTextFont font;
};

TEST_F(AbcEngine, JustificationSpreadsByASinglePrecisionCarry) {
  plat::SetProcessCodePage(1252);
  Select(0);
  // Ten pixels over three blanks: 3.3333333f each leaves the last carry just
  // under 4, so each blank gets 3 and one pixel is never handed out.
  const char* text = "a b c d";
  for (int blank : {1, 3, 5}) EXPECT_EQ(Width(text, 10, blank, 1), 13) << blank;
  EXPECT_EQ(Width(text, 10), 79);
  EXPECT_EQ(Width(text, 10, 2, 0), -1) << "zero characters leave the extent alone";
}

TEST_F(AbcEngine, DoubleByteCodesStayInsideTheirTables) {
  plat::SetProcessCodePage(932);
  Select(128);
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
  EXPECT_EQ(fixed->runs[0].advances, (std::vector<int>{0, 20, 10, 10}));
  plat::SetProcessCodePage(1252);
}

}  // namespace
