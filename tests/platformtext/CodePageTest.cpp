/*
 * Checks how code pages turn character codes into Unicode, which bytes start a double-byte
 * character, and which page belongs to a character set or to the process.
 */
#include "platform/text/CodePage.h"

#include <gtest/gtest.h>

namespace {

using plat::CCodePage;

// An expected value of 0 means the page has no such character. A double-byte code holds the lead
// byte in its high half: 0x82A0 is 0x82, then 0xA0.
struct DecodeCase {
  int codePage;
  uint32_t code;
  char32_t unicode;
  const char* why;
};

TEST(CodePage, DecodesEachPageThroughItsOwnTable) {
  const DecodeCase cases[] = {
      {1252, 0x41, U'A', "ASCII is shared"},
      {1252, 0x80, U'\u20AC', "euro sign of 1252"},
      {1252, 0xE9, U'\u00E9', "e acute"},
      {1251, 0xC0, U'\u0410', "Cyrillic capital A"},
      {1250, 0x8A, U'\u0160', "S caron"},
      {932, 0x41, U'A', "single-byte ASCII in Shift-JIS"},
      {932, 0xB1, U'\uFF71', "half-width katakana"},
      {932, 0x82A0, U'\u3042', "hiragana a"},
      {932, 0x8141, U'\u3001', "ideographic comma"},
      {932, 0x8175, U'\u300C', "opening corner bracket"},
      {932, 0x8120, 0, "trail byte out of range"},
      {1252, 0x1234, 0, "double-byte code in a single-byte page"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(CCodePage::Get(c.codePage).Decode(c.code), c.unicode) << c.why;
  }
}

TEST(CodePage, LeadBytesOnlyInShiftJis) {
  const CCodePage& japanese = CCodePage::Get(932);
  EXPECT_TRUE(japanese.IsLeadByte(0x81));
  EXPECT_TRUE(japanese.IsLeadByte(0x9F));
  EXPECT_TRUE(japanese.IsLeadByte(0xE0));
  EXPECT_TRUE(japanese.IsLeadByte(0xFC));
  // 0xA0 lies in the gap between the two lead ranges, where Shift-JIS has its single-byte
  // katakana.
  EXPECT_FALSE(japanese.IsLeadByte(0xA0));
  EXPECT_FALSE(japanese.IsLeadByte(0x41));
  for (int b = 0; b < 256; ++b) EXPECT_FALSE(CCodePage::Get(1252).IsLeadByte(b));
}

TEST(CodePage, CharSetsMapToTheirPages) {
  EXPECT_EQ(CCodePage::ForCharSet(0), 1252);
  EXPECT_EQ(CCodePage::ForCharSet(204), 1251);
  EXPECT_EQ(CCodePage::ForCharSet(238), 1250);
  EXPECT_EQ(CCodePage::ForCharSet(128), 932);
  // Character set 1 is the Windows default set, which maps to the western page.
  EXPECT_EQ(CCodePage::ForCharSet(1), 1252);
}

TEST(CodePage, ProcessPageFollowsTheLanguageAndFallsBackTo1252) {
  // The page is shared by the whole process. Setting 932 first makes the fallback visible: the
  // unsupported 437 must replace it with 1252, not leave it in place.
  plat::SetProcessCodePage(932);
  EXPECT_TRUE(plat::ProcessCodePage().IsDoubleByte());
  plat::SetProcessCodePage(437);
  EXPECT_EQ(plat::ProcessCodePage().Number(), 1252);
}

}  // namespace
