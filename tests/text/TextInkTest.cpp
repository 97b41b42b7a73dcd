// Where the layout's ink lands on a rendered page, with the real fonts: line
// starts, Japanese line breaks and hanging marks are judged by the pixels
// drawn, not by the advances the layout computed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/PixelFormat.h"
#include "display/Surface.h"
#include "platform/text/CodePage.h"
#include "text/FontSet.h"

namespace {

constexpr int kPageWidth = 320;
constexpr int kPageHeight = 120;
const FontDescription kFont[] = {{"Arial", 16, 400, 0}};

// A black page that text is drawn on in white.
class CPage {
 public:
  CPage() { std::memset(m_surface.pixels, 0, static_cast<size_t>(kPageWidth) * kPageHeight * 4); }

  bool Draw(CFontSet& set, const std::string& text, int x, int y, int w, int h, int hAlign) {
    const uint32_t white = 0xFFFFFFFF;
    return set.DrawText(&m_surface, text.c_str(), 0, &white, x, y, w, h, hAlign, VA_TOP, false);
  }

  bool Ink(int x, int y) const {
    uint32_t pixel;
    std::memcpy(&pixel, m_surface.Row(y) + x * 4, 4);
    return (pixel & 0x00FFFFFF) != 0;
  }

  // Runs of columns holding ink between rows top and bottom: {first, last}.
  std::vector<std::pair<int, int>> InkRuns(int top, int bottom) const {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < kPageWidth; ++x) {
      bool ink = false;
      for (int y = top; y < bottom && !ink; ++y) ink = Ink(x, y);
      if (!ink) continue;
      if (!runs.empty() && runs.back().second == x - 1) runs.back().second = x;
      else runs.push_back({x, x});
    }
    return runs;
  }

  bool operator==(const CPage& other) const {
    return std::memcmp(m_surface.pixels, other.m_surface.pixels,
                       static_cast<size_t>(kPageWidth) * kPageHeight * 4) == 0;
  }

 private:
  CMemorySurface m_surface{kPageWidth, kPageHeight, CPixelFormat(PIXEL_X8R8G8B8)};
};

TEST(TextInk, EveryLineStartsItsInkAtTheBoxEdgeWithItsLettersEvenlySpaced) {
  plat::SetProcessCodePage(1252);
  CFontSet set;
  ASSERT_TRUE(set.Create(1, kFont, 0));
  CPage page;
  ASSERT_TRUE(page.Draw(set, "HHHH", 20, 10, 200, 20, HA_LEFT));
  const auto letters = page.InkRuns(10, 30);
  ASSERT_EQ(letters.size(), 4u) << "no two letters touch";
  EXPECT_EQ(letters[0].first, 20) << "the line's ink starts at the box's edge";
  for (size_t i = 1; i + 1 < letters.size(); ++i) {
    EXPECT_EQ(letters[i].first - letters[i - 1].second, letters[i + 1].first - letters[i].second)
        << "the first gap is as wide as the others";
  }
  // One word a line: each line starts its ink at the edge, whatever its letter.
  CPage lines;
  ASSERT_TRUE(lines.Draw(set, "Hat Rim Bob Tug", 20, 10, 40, 100, HA_LEFT));
  for (int line = 0; line < 4; ++line) {
    const int top = 10 + line * 17;
    const auto ink = lines.InkRuns(top, top + 17);
    ASSERT_FALSE(ink.empty()) << line;
    EXPECT_EQ(ink.front().first, 20) << "line " << line;
  }
}

class JapaneseInk : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetProcessCodePage(932);
    ASSERT_TRUE(set.Create(1, kFont, 128));
    widths = set.GetFont(0)->AbcTable(65536);
  }
  void TearDown() override { plat::SetProcessCodePage(1252); }

  // The pen advance of a run of double-byte characters.
  int Advance(const std::string& text) const {
    int sum = 0;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
      const plat::AbcWidth& abc =
          widths[static_cast<uint8_t>(text[i]) * 256 + static_cast<uint8_t>(text[i + 1])];
      sum += abc.a + abc.b + abc.c;
    }
    return sum;
  }

  CFontSet set;
  const plat::AbcWidth* widths = nullptr;
};

const std::string kOpen = "\x81\x75";   // opening corner bracket
const std::string kClose = "\x81\x76";  // closing corner bracket
const std::string kStop = "\x81\x42";   // ideographic full stop
const std::string kComma = "\x81\x41";  // ideographic comma
const std::string kArigato = "\x82\xA0\x82\xE8\x82\xAA\x82\xC6";  // a ri ga to
const std::string kU = "\x82\xA4";
const std::string kTo = "\x82\xC6";
const std::string kA = "\x82\xA0";

TEST_F(JapaneseInk, AClosingBracketNeverStartsALineAfterAHangingStop) {
  // The box holds the opening bracket and "arigatou" but not the stop after
  // them; the stop may not hang, since the closing bracket would then start
  // the next line: "u" goes down with both marks.
  const std::string text = kOpen + kArigato + kU + kStop + kClose + kTo;
  const int width = Advance(kOpen + kArigato + kU) + 1;
  CPage wrapped;
  ASSERT_TRUE(wrapped.Draw(set, text, 10, 10, width, 100, HA_LEFT));
  CPage expected;
  ASSERT_TRUE(expected.Draw(set, kOpen + kArigato + "\r\n" + kU + kStop + kClose + kTo, 10, 10,
                            width, 100, HA_LEFT));
  EXPECT_TRUE(wrapped == expected);
}

TEST_F(JapaneseInk, AHangingCommaStandsPastTheEdgeTheLineIsAlignedTo) {
  const std::string line = kA + kA + kA + kA;
  // Room for part of the comma only: it overflows, and hangs.
  const int width = Advance(line) + Advance(kComma) / 2;
  ASSERT_GT(Advance(kComma) / 2, 1);
  for (const int align : {HA_RIGHT, HA_CENTER}) {
    CPage page;
    ASSERT_TRUE(page.Draw(set, line + kComma, 20, 10, width, 100, align));
    const auto ink = page.InkRuns(10, 30);
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.front().first, 20) << "nothing is pushed out of the box on the left";
    // The line is placed as if the comma were not there, which then follows it.
    const int room = width - Advance(line);
    CPage expected;
    ASSERT_TRUE(expected.Draw(set, line + kComma, 20 + (align == HA_RIGHT ? room : room / 2), 10,
                              kPageWidth - 40, 100, HA_LEFT));
    EXPECT_TRUE(page == expected) << "alignment " << align;
  }
}

}  // namespace
