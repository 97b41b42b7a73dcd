/*
 * Lays out short strings with CTextManager over a font of fixed character width, so that expected
 * positions can be worked out by hand. Tests put their settings on the fixture's manager, then Lay
 * gives it a text and a box and runs Render. The results come back three ways: the font's record
 * of drawn runs, the zones that hold the line boxes, and the rectangles of the link set. Manager
 * settings last from one Lay to the next within a test, so the order of steps matters where a test
 * changes them.
 */
#include "text/TextManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "display/ZoneList.h"
#include "platform/system/MessageBox.h"
#include "tests/text/FixedWidthFont.h"
#include "text/TextErrors.h"

namespace {

// The box sizes in the cases are plain pixels that count on W being 10 and H being 20: a box of 75
// holds seven characters with 5 pixels over. A change to the font's cell means working out those
// cases again.
constexpr int W = CFixedWidthFont::kCharWidth;
constexpr int H = CFixedWidthFont::kCellHeight;

// A layout over the fixed-width font on a device without pixels: what it
// draws is read back from the font's record of runs.
class Layout : public ::testing::Test {
 protected:
  // The code page belongs to the process, so it is set before each test and not just once. Line
  // break mode 2 splits paragraphs at CR LF; tests of other modes override it.
  void SetUp() override {
    plat::SetProcessCodePage(1252);
    manager.font.hfont = &font;
    manager.font.lineBreakMode = 2;
    manager.breakLongWords = true;
  }

  // The box is placed from manager.left and manager.top, so a test that moves it sets those first.
  // Old runs and zones are cleared, but linkSet is not: links added before the call are the ones
  // laid out. The manager is given the caller's pointer, and zones and link rectangles are
  // compared with it, so the text must stay alive until they are read.
  bool Lay(const char* text, int width, int height = 1000) {
    manager.text = text;
    manager.textLength = static_cast<int>(std::strlen(text));
    manager.right = manager.left + width;
    manager.bottom = manager.top + height;
    font.runs.clear();
    zones.Clear();
    return manager.Render(&context, &zones, links ? &linkSet : nullptr);
  }

  // Gives one entry per drawn run, so an empty line does not appear here. Tests that care about
  // empty lines count the zones instead.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& run : font.runs) lines.push_back(run.text);
    return lines;
  }

  // Starting at -1 on all sides makes a rectangle that was not filled in fail the comparisons, as
  // no case expects that value.
  CZoneRect Zone(unsigned index) const {
    CZoneRect rect{-1, -1, -1, -1};
    zones.GetRect(index, &rect);
    return rect;
  }

  CFixedWidthFont font;
  plat::CTextContext context;
  CTextManager manager;
  CZoneList zones;
  CTextLinkSet linkSet;
  // While this is false, Render gets a null link set, even if linkSet holds links.
  bool links = false;
};

using LineTexts = std::vector<std::string>;

// Seven characters fit in 75 pixels, so the line breaks at the blank at offset 7. That blank is
// dropped and "ccc" starts at offset 8. The first zone ends at 70 and not at 75, because a zone
// covers the line's text and not the width of the box.
TEST_F(Layout, WrapsAtBlanksWithExactLineBoxes) {
  const char* text = "aaa bbb ccc";
  ASSERT_TRUE(Lay(text, 75));
  EXPECT_EQ(Lines(), (LineTexts{"aaa bbb", "ccc"}));
  ASSERT_EQ(zones.Count(), 2);
  EXPECT_EQ(Zone(0).left, 0);
  EXPECT_EQ(Zone(0).right, 7 * W);
  EXPECT_EQ(Zone(0).bottom, H);
  EXPECT_EQ(Zone(1).top, H);
  EXPECT_EQ(Zone(1).right, 3 * W);
  intptr_t value = 0;
  ASSERT_TRUE(zones.GetValue(1, &value));
  EXPECT_EQ(reinterpret_cast<const char*>(value), text + 8) << "a line's zone holds its place in the text";
}

// The lines are the runs expected to be drawn, blanks at the breaks left out; why is printed when
// a case fails.
struct WrapCase {
  const char* text;
  int width;
  LineTexts lines;
  const char* why;
};

TEST_F(Layout, BreaksWhereTheRulesSay) {
  // In "aa bb !" at 65 pixels six characters fit and the mark overflows. Breaking at the blank
  // before it would start a line with the mark, so the break moves back to the blank before "bb".
  // In "aa bb! cc" the mark is the sixth character and ends at 60, so the next blank is an
  // ordinary break.
  const WrapCase cases[] = {
      {"aaa  bbb", 45, {"aaa", "bbb"}, "both blanks of a break are dropped"},
      {"aa bb !", 65, {"aa", "bb !"}, "a spaced mark keeps its word"},
      {"aa bb! cc", 65, {"aa bb!", "cc"}, "an unspaced mark breaks normally"},
      {"abcdefgh", 35, {"abc", "def", "gh"}, "a word without blanks is cut"},
      {"abc", 5, {"a", "b", "c"}, "a character wider than the box takes a line alone"},
      {"ab cd", 0, {"a", "b", "c", "d"}, "a box of width 0 still advances, blanks dropped"},
      {"ab\r\ncd", 100, {"ab", "cd"}, "CR LF ends a paragraph"},
      {"ab\ncd", 100, {"ab\ncd"}, "a lone LF is an ordinary character in mode 2"},
      {"aa bb   ", 55, {"aa bb"}, "trailing blanks are not drawn"},
  };
  for (const WrapCase& c : cases) {
    ASSERT_TRUE(Lay(c.text, c.width)) << c.why;
    EXPECT_EQ(Lines(), c.lines) << c.why;
  }
}

// A break point ends a line that is not the paragraph's last, even when only
// blanks follow it: the paragraph then ends with an empty line.
TEST_F(Layout, ABreakPointAlwaysStartsAnotherLine) {
  struct Case {
    const char* text;
    int width;
    int lines;
    const char* why;
  };
  // Zones are counted because an empty last line draws no run. "aa bb" takes 50 pixels: in a box
  // of 55 the next blank overflows and becomes a break point, and with all blanks dropped nothing
  // is left for line two. In a box of 65 the blank ends at 60, so no break is needed.
  const Case cases[] = {
      {"aa bb   ", 55, 2, "blanks overflowing after the last word leave an empty last line"},
      {"aa bb ", 55, 2, "one overflowing blank does the same"},
      {"aa bb ", 65, 1, "blanks that fit stay on the line"},
      {"aa bb", 25, 2, "words on two lines"},
      {"abc", 5, 3, "a character alone on its line ends the paragraph there"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Lay(c.text, c.width)) << c.why;
    EXPECT_EQ(zones.Count(), c.lines) << c.why;
  }
  // Without justifyLastLine a paragraph's last line keeps its natural width. The 50-pixel line
  // growing to 55 thus shows that the layout does not take it for the last one.
  manager.hAlign = HA_JUSTIFY;
  ASSERT_TRUE(Lay("aa bb   ", 55));
  EXPECT_EQ(Zone(0).right, 55) << "the line before the empty one is justified";
}

// With cutting turned off, a line can end only at a blank, so zones may be wider than the box.
// "abcdefgh" takes 80 pixels in a box of 35 and still stays in one piece, and "abc" in a box of 5
// remains a single line.
TEST_F(Layout, WithoutBreakingLongWordsAWordOverflowsWhole) {
  manager.breakLongWords = false;
  const WrapCase cases[] = {
      {"abcdefgh ij", 35, {"abcdefgh", "ij"}, "the word runs past the box to its blank"},
      {"aa bbbbbb cc", 45, {"aa", "bbbbbb", "cc"}, "only the long word overflows"},
      {"abcdef  gh", 35, {"abcdef", "gh"}, "both blanks after it are dropped"},
      {"abc", 5, {"abc"}, "without any break point the paragraph is one line"},
      {"ab cd", 0, {"ab", "cd"}, "a box of width 0 still ends"},
      {"aa bb", 35, {"aa", "bb"}, "words that fit wrap as usual"},
  };
  for (const WrapCase& c : cases) {
    ASSERT_TRUE(Lay(c.text, c.width)) << c.why;
    EXPECT_EQ(Lines(), c.lines) << c.why;
  }
}

TEST_F(Layout, JapaneseWrapsBetweenCharactersAndLetsTheCommaHang) {
  // Code page and font charset both have to be Japanese here, so that each pair of bytes counts as
  // one character of 20 pixels. Three of them fill the box of 60 exactly; the comma ends at 80 and
  // hangs instead of starting the next line.
  plat::SetProcessCodePage(932);
  CFixedWidthFont japanese(128);
  manager.font.hfont = &japanese;
  const std::string a = "\x82\xA0";      // hiragana, 20 pixels
  const std::string comma = "\x81\x41";  // ideographic comma
  const std::string text = a + a + a + comma + a + a;
  manager.text = text.c_str();
  manager.textLength = static_cast<int>(text.size());
  manager.right = 60;
  manager.bottom = 1000;
  ASSERT_TRUE(manager.Render(&context, &zones, nullptr));
  // The runs were recorded by the local font, so they are read from it; Lines() looks only at the
  // fixture's own font.
  ASSERT_EQ(japanese.runs.size(), 2u);
  EXPECT_EQ(japanese.runs[0].text, a + a + a + comma) << "the comma hangs past the edge";
  EXPECT_EQ(japanese.runs[1].text, a + a);
  EXPECT_EQ(Zone(0).right, 80);
  // The page is put back because it would otherwise carry over to tests outside this fixture.
  plat::SetProcessCodePage(1252);
}

// Mode 0 ends a paragraph at a lone CR and mode 1 at a lone LF. The other character stays in the
// line as ordinary text, which is why the same string splits in two different places.
TEST_F(Layout, LineBreakModesSplitParagraphs) {
  manager.font.lineBreakMode = 0;
  ASSERT_TRUE(Lay("ab\rcd\ne", 100));
  EXPECT_EQ(Lines(), (LineTexts{"ab", "cd\ne"}));
  manager.font.lineBreakMode = 1;
  ASSERT_TRUE(Lay("ab\rcd\ne", 100));
  EXPECT_EQ(Lines(), (LineTexts{"ab\rcd", "e"}));
}

// Three CR LF pairs make four paragraphs: "ab", an empty one, "cd" and an empty one after the last
// pair. Their tops are 0, 20, 40 and 60.
TEST_F(Layout, EmptyParagraphsKeepACellHighLine) {
  ASSERT_TRUE(Lay("ab\r\n\r\ncd\r\n", 100));
  ASSERT_EQ(zones.Count(), 4);
  for (unsigned i = 0; i < 4; ++i) {
    EXPECT_EQ(Zone(i).top, static_cast<int>(i) * H);
    EXPECT_EQ(Zone(i).bottom - Zone(i).top, H);
  }
  EXPECT_EQ(Zone(1).right, Zone(1).left) << "nothing on the empty line";
  EXPECT_EQ(Zone(3).right, Zone(3).left) << "the text ends with an empty paragraph";
}

TEST_F(Layout, WrappedLinesNeverExceedTheBox) {
  // The fixed seed gives the same texts on each run, so a failure can be repeated. The alphabet
  // holds two blanks to make breaks more frequent, and the - 1 below keeps its terminating zero
  // out of the texts.
  std::mt19937 random(7);
  const char alphabet[] = "abcdefg  !?:";
  for (int trial = 0; trial < 200; ++trial) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < length; ++i) text += alphabet[random() % (sizeof(alphabet) - 1)];
    const int width = static_cast<int>(random() % 120);
    ASSERT_TRUE(Lay(text.c_str(), width)) << text;
    for (int i = 0; i < zones.Count(); ++i) {
      const CZoneRect zone = Zone(i);
      // A line takes at least one character even in a box narrower than that, or the layout would
      // never advance. Such a line may be 10 pixels wide in a box of 0 to 9.
      const bool singleChar = zone.right - zone.left <= W;
      EXPECT_TRUE(zone.right <= width || singleChar) << '"' << text << "\" width " << width;
    }
    // Blanks vanish at breaks but stay inside lines, so both sides are compared without them. A
    // character lost, repeated or moved at a break would show up here.
    std::string joined;
    for (const std::string& line : Lines()) joined += line;
    std::string nonBlank;
    for (char c : text) if (c != ' ') nonBlank += c;
    std::erase(joined, ' ');
    EXPECT_EQ(joined, nonBlank) << "every visible character is laid out once";
  }
}

// The offsets are the left edges of the two lines; the extras are the pixels a zone gains over its
// text's own width.
struct AlignCase {
  int hAlign;
  bool justifyLastLine;
  int firstOffset, firstExtra, lastOffset, lastExtra;
};

// The first line leaves 55 - 50 = 5 pixels and the last 55 - 20 = 35. Right alignment shifts by
// all of that, centring by half rounded down: 2 and 17. Justifying widens the zone instead, and
// the last line only on request, even though "cc" has no blank to stretch. The unknown value 7 is
// laid out like HA_LEFT.
TEST_F(Layout, HorizontalAlignmentOffsets) {
  // "aa bb cc" in 55 pixels: "aa bb" (50) then "cc" (20).
  const AlignCase cases[] = {
      {HA_LEFT, false, 0, 0, 0, 0},       {HA_RIGHT, false, 5, 0, 35, 0},
      {HA_CENTER, false, 2, 0, 17, 0},    {HA_JUSTIFY, false, 0, 5, 0, 0},
      {HA_JUSTIFY, true, 0, 5, 0, 35},    {HA_DEFAULT, false, 0, 0, 0, 0},
      {7, false, 0, 0, 0, 0},
  };
  for (const AlignCase& c : cases) {
    manager.hAlign = c.hAlign;
    manager.justifyLastLine = c.justifyLastLine;
    ASSERT_TRUE(Lay("aa bb cc", 55));
    ASSERT_EQ(zones.Count(), 2);
    EXPECT_EQ(Zone(0).left, c.firstOffset) << c.hAlign;
    EXPECT_EQ(Zone(0).right - Zone(0).left, 50 + c.firstExtra) << c.hAlign;
    EXPECT_EQ(Zone(1).left, c.lastOffset) << c.hAlign;
    EXPECT_EQ(Zone(1).right - Zone(1).left, 20 + c.lastExtra) << c.hAlign;
  }
}

TEST_F(Layout, JustifiedSpaceGoesToTheBlanks) {
  manager.hAlign = HA_JUSTIFY;
  ASSERT_TRUE(Lay("a b c d e", 60));  // "a b c" (50) + 10 extra over two blanks
  ASSERT_FALSE(font.runs.empty());
  // The blank after "c" still fits in the box but is not drawn, so the line is 50 wide and has 10
  // pixels to share out. The two inner blanks get 5 each, while the letters keep their advance.
  EXPECT_EQ(font.runs[0].advances, (std::vector<int>{W, W + 5, W, W + 5, W}));
}

struct VerticalCase {
  int vAlign;
  int lineSpacing;
  std::vector<int> tops;
  int boxHeight = 100;
};

TEST_F(Layout, VerticalAlignmentAndSpacing) {
  // Three one-word lines; leading 1 makes each line 21.
  manager.leading = 1;
  // Three lines of 21 take 63 pixels and leave 37 in a box of 100: bottom alignment starts at 37,
  // centring at 37 / 2 = 18. In the box of 50 the rest is -13, and -13 / 2 gives -6 because
  // integer division rounds toward zero. In the box of 40 the gaps total -23, so the tops go 0, 21
  // - 12 = 9 and 9 + 10 = 19, and the last line ends at 40.
  const VerticalCase cases[] = {
      {VA_TOP, 100, {0, 21, 42}},
      {VA_BOTTOM, 100, {37, 58, 79}},
      {VA_CENTER, 100, {18, 39, 60}},
      {VA_JUSTIFY, 100, {0, 40, 79}},  // 37 spread: 18 per gap, 1 pixel of remainder first
      {VA_TOP, 150, {0, 32, 63}},      // 31.5 per line: 31 each, T - S = 1 pixel to the first
      // A box 13 pixels too short: the block rises above it, or the gaps shrink
      // by -13 / 2 = -6 each and the first gap gives the pixel left over, so
      // that the last line still ends at the bottom.
      {VA_BOTTOM, 100, {-13, 8, 29}, 50},
      {VA_CENTER, 100, {-6, 15, 36}, 50},
      {VA_JUSTIFY, 100, {0, 14, 29}, 50},
      {VA_JUSTIFY, 100, {0, 9, 19}, 40},   // -23: -11 per gap and one more pixel
      {VA_JUSTIFY, 150, {0, 10, 19}, 50},  // T - S = 1 against -44 / 2 = -22 per gap
  };
  for (const VerticalCase& c : cases) {
    manager.vAlign = c.vAlign;
    manager.lineSpacing = c.lineSpacing;
    ASSERT_TRUE(Lay("aa\r\nbb\r\ncc", 50, c.boxHeight));
    ASSERT_EQ(zones.Count(), 3);
    for (unsigned i = 0; i < 3; ++i)
      EXPECT_EQ(Zone(i).top, c.tops[i]) << c.vAlign << " box " << c.boxHeight << " line " << i;
  }
}

// One line has no gap to take the 80 spare pixels, so it keeps its place at the top.
TEST_F(Layout, JustifiedSingleLineStaysOnTop) {
  manager.vAlign = VA_JUSTIFY;
  ASSERT_TRUE(Lay("aa", 50, 100));
  EXPECT_EQ(Zone(0).top, 0);
}

// The third line runs from 50 to 70 across the bottom at 60: it is drawn by default and dropped,
// zone included, when only whole lines count. That option is turned off again before clipRuns is
// tried, so that the last check depends on clipRuns alone.
TEST_F(Layout, ClippingOptionsDropLinesButNotTheOthers) {
  manager.top = 10;
  ASSERT_TRUE(Lay("aa\r\nbb\r\ncc", 50, 50));  // lines at 10, 30, 50; bottom 60
  EXPECT_EQ(Lines(), (LineTexts{"aa", "bb", "cc"})) << "a line starting above the bottom is drawn";
  manager.wholeLinesOnly = true;
  ASSERT_TRUE(Lay("aa\r\nbb\r\ncc", 50, 50));
  EXPECT_EQ(Lines(), (LineTexts{"aa", "bb"}));
  EXPECT_EQ(zones.Count(), 2) << "zones follow what passes the clipping";
  manager.wholeLinesOnly = false;
  manager.clipRuns = true;
  ASSERT_TRUE(Lay("a", 5, 50));
  EXPECT_TRUE(Lines().empty()) << "a run wider than the box is clipped away";
}

TEST_F(Layout, WithoutDrawingZonesAndLinksAreTheSame) {
  links = true;
  const char* text = "one two three four";
  ASSERT_TRUE(linkSet.Add(text + 4, 9, 5));
  ASSERT_TRUE(Lay(text, 75));
  // The rectangles are copied out because the second layout writes its own into the same set. The
  // equal sizes below also show that the second layout does not add to the old ones.
  std::vector<TextLinkRect> drawn;
  for (auto* r = linkSet.FirstRect(); r; r = linkSet.NextRect()) drawn.push_back(*r);
  const int zoneCount = zones.Count();
  manager.drawEnabled = false;
  ASSERT_TRUE(Lay(text, 75));
  EXPECT_TRUE(font.runs.empty());
  EXPECT_EQ(zones.Count(), zoneCount);
  std::vector<TextLinkRect> measured;
  for (auto* r = linkSet.FirstRect(); r; r = linkSet.NextRect()) measured.push_back(*r);
  ASSERT_EQ(measured.size(), drawn.size());
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(measured[i].left, drawn[i].left);
    EXPECT_EQ(measured[i].top, drawn[i].top);
  }
}

// The link covers nine characters, but its pieces have 3 and 5: the blank where the line breaks
// belongs to neither. Rectangles include the box's left edge of 100, while the first pointers lead
// into the caller's text.
TEST_F(Layout, LinkAcrossALineBreakGivesOneRectanglePerLine) {
  links = true;
  const char* text = "one two three four";
  ASSERT_TRUE(linkSet.Add(text + 4, 9, 5));  // "two three"
  manager.left = 100;
  ASSERT_TRUE(Lay(text, 75));                // "one two" / "three four"
  const TextLinkRect* first = linkSet.FirstRect();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->line, 0);
  EXPECT_EQ(first->left, 100 + 4 * W);
  EXPECT_EQ(first->right, 100 + 7 * W);
  EXPECT_EQ(first->top, 0);
  EXPECT_EQ(first->bottom, H);
  EXPECT_EQ(first->first, text + 4);
  EXPECT_EQ(first->chars, 3);
  EXPECT_EQ(first->link->value, 5);
  const TextLinkRect* second = linkSet.NextRect();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->line, 1);
  EXPECT_EQ(second->left, 100);
  EXPECT_EQ(second->right, 100 + 5 * W);
  EXPECT_EQ(second->top, H);
  EXPECT_EQ(second->first, text + 8);
  EXPECT_EQ(second->chars, 5);
  EXPECT_EQ(linkSet.NextRect(), nullptr);
}

// The line and the edges describe what is drawn; first and chars count in the caller's text,
// undrawn blanks included.
struct PieceOfLink {
  int line, left, right;
  int first, chars;  // in the caller's text
};

struct ThaiLinkCase {
  int width;
  int first, chars;  // the link, in the caller's text
  std::vector<PieceOfLink> pieces;
  const char* why;
};

TEST_F(Layout, ThaiLinksCountTheirUndrawnBreakCharactersApart) {
  // In Thai the blanks only mark word boundaries: "aa bb cc" is drawn as
  // "aabbcc", while links and their pieces keep the caller's positions.
  CFixedWidthFont thai(222);
  manager.font.hfont = &thai;
  links = true;
  const char* text = "aa bb cc";
  // In the first case the link "bb cc" has five characters, of which four are drawn, from 20 to
  // 60. In the second, "cc" stands at offset 6 in the text but is drawn after four characters, at
  // 40. At 45 pixels "aabb" fills the first line and the blank at offset 5 drops out.
  const ThaiLinkCase cases[] = {
      {100, 3, 5, {{0, 2 * W, 6 * W, 3, 5}}, "a blank inside the link is not drawn"},
      {100, 6, 2, {{0, 4 * W, 6 * W, 6, 2}}, "blanks before the link shift it by nothing"},
      {45, 3, 5, {{0, 2 * W, 4 * W, 3, 2}, {1, 0, 2 * W, 6, 2}},
       "a wrapped link leaves the blank at the break in neither piece"},
      {100, 2, 1, {}, "a link of one blank has nothing drawn"},
  };
  for (const ThaiLinkCase& c : cases) {
    // The links of different cases overlap, and Add refuses a link that touches one already held,
    // so the set is emptied first.
    linkSet.Clear();
    ASSERT_TRUE(linkSet.Add(text + c.first, c.chars, 1)) << c.why;
    ASSERT_TRUE(Lay(text, c.width)) << c.why;
    ASSERT_TRUE(manager.font.thai);
    std::vector<TextLinkRect> found;
    for (auto* r = linkSet.FirstRect(); r; r = linkSet.NextRect()) found.push_back(*r);
    ASSERT_EQ(found.size(), c.pieces.size()) << c.why;
    for (size_t i = 0; i < found.size(); ++i) {
      const PieceOfLink& want = c.pieces[i];
      EXPECT_EQ(found[i].line, want.line) << c.why;
      EXPECT_EQ(found[i].left, want.left) << c.why;
      EXPECT_EQ(found[i].right, want.right) << c.why;
      EXPECT_EQ(found[i].first - text, want.first) << c.why;
      EXPECT_EQ(found[i].chars, want.chars) << c.why;
    }
  }
}

TEST(TextLinkSet, LinksNeedACharacterBetweenThem) {
  const char* text = "abcdefghij";
  CTextLinkSet set;
  ASSERT_TRUE(set.Add(text + 2, 3, 1));        // c d e, ends before f
  EXPECT_FALSE(set.Add(text + 5, 2, 2));       // starts where the first ends
  EXPECT_FALSE(set.Add(text, 2, 3));           // ends where the first starts
  EXPECT_FALSE(set.Add(text + 3, 1, 4));       // inside
  EXPECT_TRUE(set.Add(text + 6, 2, 5));        // one character (f) between
  // Two links, and not five, shows that a refused Add leaves nothing behind in the set.
  EXPECT_EQ(set.Links().size(), 2u);
  set.Clear();
  EXPECT_TRUE(set.Links().empty());
}

TEST_F(Layout, FailuresReportTheirCode) {
  // The length is not zero, so the null pointer alone causes the error.
  manager.text = nullptr;
  manager.textLength = 5;
  EXPECT_FALSE(manager.Render(&context, nullptr, nullptr));
  EXPECT_EQ(manager.lastError, TEXT_ERR_NO_TEXT);
  EXPECT_STREQ(manager.GetLastErrorText(),
               "VeskText Manager Error -7425\tNo text is defined to be displayed.");
  ASSERT_TRUE(Lay("ok", 50));
  EXPECT_EQ(manager.lastError, 0) << "every layout starts clean";
  EXPECT_STREQ(GetErrorText(-1, 0), "VeskText Manager Error   -1\tUndefined error.");
  EXPECT_STREQ(GetErrorText(TEXT_ERR_LINE_SIZE, 3),
               "VeskText Manager Error -7450\tProblem with line size computaing. Contact DT.");
}

// A line breaker that gives the answer it is told, at a fixed offset from
// the paragraph's start: answers no real breaker gives.
class CScriptedBreaker final : public CLineBreaker {
 public:
  CScriptedBreaker(const CTextFont* font, int offset, int skip)
      : CLineBreaker(font), m_offset(offset), m_skip(skip) {}
  // The arguments describing the line are ignored. Offset 6 in the 5-byte "aa bb" points just past
  // its terminating zero, and the negative skip would step back into text already laid out.
  const char* FindBreak(const char* paragraphStart, const char*, const char*,
                        int* skipCount) override {
    *skipCount = m_skip;
    return paragraphStart + m_offset;
  }

 private:
  int m_offset;
  int m_skip;
};

TEST_F(Layout, BreaksOutsideTheParagraphFailWithTheirRun) {
  // "aa bb" overflows the 25-pixel box at the blank; the paragraph has 5 bytes.
  const struct {
    int offset, skip;
    int error, detail;
    const char* message;
  } cases[] = {
      {6, 0, TEXT_ERR_CAP, -1, "-7440\tProblem with cap computing. Contact DT."},
      {3, -2, TEXT_ERR_HLINE, -2, "-7430\tProblem with hline adding. Contact DT"},
  };
  for (const auto& c : cases) {
    // Select comes first and the scripted breaker replaces the one in place afterwards. The case
    // works only if Render keeps that breaker for a font that is already selected.
    manager.font.Select(&context, &font);
    manager.font.breaker = std::make_unique<CScriptedBreaker>(&manager.font, c.offset, c.skip);
    // Another font is put on the device so that the last check can tell the layout's own selection
    // from what was there before. After a successful layout the earlier font comes back, as
    // DeviceStateIsPutBack shows.
    CFixedWidthFont before;
    context.SelectFont(&before);
    EXPECT_FALSE(Lay("aa bb", 25)) << c.error;
    EXPECT_EQ(manager.lastError, c.error);
    EXPECT_EQ(manager.lastErrorDetail, c.detail);
    EXPECT_EQ(manager.GetLastErrorText(), std::string("VeskText Manager Error ") + c.message);
    EXPECT_TRUE(font.runs.empty()) << "nothing is drawn";
    EXPECT_EQ(context.SelectedFont(), &font) << "the failed layout leaves its font selected";
  }
}

// The device gets a font, colour and mode that differ from the layout's. The run's recorded colour
// shows that the manager's own was used while drawing, and the last three checks that the old
// state returned.
TEST_F(Layout, DeviceStateIsPutBack) {
  CFixedWidthFont other;
  context.SelectFont(&other);
  context.SetTextColor(0x123456);
  context.SetBackMode(plat::BackMode::Opaque);
  manager.textColor = 0x00ABCDEF;
  ASSERT_TRUE(Lay("ab", 50));
  EXPECT_EQ(font.runs[0].color, 0x00ABCDEFu);
  EXPECT_EQ(context.SelectedFont(), &other);
  EXPECT_EQ(context.GetTextColor(), 0x123456u);
  EXPECT_EQ(context.GetBackMode(), plat::BackMode::Opaque);
}

TEST(TextManager, VersionAndTabStops) {
  CTextManager manager;
  std::string shown;
  plat::SetMessageBoxResponder([&](std::string_view text, std::string_view, plat::MessageButtons) {
    shown = text;
    return plat::MessageAnswer::Ok;
  });
  EXPECT_TRUE(manager.CheckVersion(TEXT_LIBRARY_VERSION));
  EXPECT_TRUE(shown.empty()) << "the matching version warns nobody";
  // Another version number only brings up the message box; the call still returns true.
  EXPECT_TRUE(manager.CheckVersion(25700));
  EXPECT_EQ(shown, "VESKTD.H reports to be at version 25700\nand LIBRARY indicates version 25801.\n"
                   "Check out for updated library\nat technical direction offices.\n");
  // The responder refers to the local variable shown, so it has to be removed before the test
  // ends.
  plat::SetMessageBoxResponder({});
  EXPECT_STREQ(manager.versionText, "Vesk Text Library Version 2.58.01");
  // With no stops set the answer lies 40 past the position: 15 gives 55. With stops set it is the
  // first one beyond the position, so 10 gives 30 and not 10; past the last stop the step of 40
  // applies again, and 60 gives 100.
  EXPECT_EQ(manager.NextTabStop(15), 55);
  manager.tabStops = {10, 30, 60};
  EXPECT_EQ(manager.NextTabStop(10), 30);
  EXPECT_EQ(manager.NextTabStop(60), 100);
}

}  // namespace
