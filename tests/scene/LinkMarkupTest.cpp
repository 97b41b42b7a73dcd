// The link-text markup: what is shown, and which links it holds. Markup that
// is not closed or names no card is shown as written; a lead byte at the
// end of a double-byte text is never stepped past.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/CodePage.h"
#include "scene/LinkTextItem.h"

namespace {

TEST(LinkMarkup, ShowsTheLinkTextsAndDropsTheMarks) {
  struct Case {
    const char* marked;
    const char* shown;
    std::vector<int> cards;
    const char* why;
  };
  const Case cases[] = {
      {"@12[a] word @13[b]", "a word b", {12, 13}, "two links around a plain word"},
      {"see [this] too", "see this too", {}, "brackets outside a link are dropped"},
      {"@12 x[li@n[k]]", " xlink", {12}, "text before the bracket shows; a second @ and [ drop, ] closes"},
      {"@5[]rest", "rest", {}, "an empty link has nothing to show or click"},
      {"@12[open", "@12[open", {}, "an open link shows its markup as written"},
      {"a @[no card] b", "a @no card b", {}, "a link without a card number is plain text"},
      {"tail @", "tail @", {}, "a mark at the very end"},
      {"@007[x]", "x", {7}, "leading zeros"},
  };
  for (const Case& c : cases) {
    std::string shown;
    std::vector<MarkedLink> links;
    ASSERT_TRUE(ParseLinkMarkup(c.marked, shown, links)) << c.why;
    EXPECT_EQ(shown, c.shown) << c.why;
    std::vector<int> cards;
    for (const MarkedLink& link : links) cards.push_back(link.card);
    EXPECT_EQ(cards, c.cards) << c.why;
  }
}

TEST(LinkMarkup, LinksCountCharactersOfTheCodePage) {
  plat::SetProcessCodePage(932);
  std::string shown;
  std::vector<MarkedLink> links;
  // Two double-byte characters whose trail bytes are ']' and '[' stay whole.
  ASSERT_TRUE(ParseLinkMarkup("@3[\x83]\x83[!]", shown, links));
  EXPECT_EQ(shown, "\x83]\x83[!");
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].chars, 3);
  // A lead byte with nothing after it ends the text.
  ASSERT_TRUE(ParseLinkMarkup("@4[ab\x83", shown, links));
  EXPECT_EQ(shown, "@4[ab\x83");
  EXPECT_TRUE(links.empty());
  plat::SetProcessCodePage(1252);
}

TEST(LinkMarkup, CardNumbersHaveAtMostFifteenDigits) {
  std::string shown;
  std::vector<MarkedLink> links;
  ASSERT_TRUE(ParseLinkMarkup("@999999999999999[x]", shown, links));
  EXPECT_EQ(links.at(0).card, 2147483647) << "kept inside the int range";
  EXPECT_FALSE(ParseLinkMarkup("@1234567890123456[x]", shown, links));
}

}  // namespace
