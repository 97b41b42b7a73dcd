/*
 * Tests how lines of a media list become entries and how a browser pages through such entries. The
 * list tests call two static functions, one that splits a stream into lines and one that turns a
 * line into an optional entry, so they need no list object. The browser tests fill a CMediaBrowser
 * through the helpers below, press its buttons or thumbnails, and read back the page, the current
 * entry and the button states. In the grid a button moves by page, in the single view by entry.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/MediaBrowser.h"
#include "game/MediaList.h"

namespace {

TEST(MediaList, ALineGivesItsKindPathsAndTextIdOrNothing) {
  // A word of 63 characters is accepted and one of 64 rejects the whole line, be it the kind, the
  // path or the text id. Both strings are declared ahead of the table because a row keeps a raw
  // pointer into word63.
  const std::string word63(63, 'p');
  const std::string word64(64, 'p');
  struct Case {
    std::string line;
    bool parsed;
    int type;
    const char* path;
    const char* thumb;
    int textId;
    const char* why;
  } cases[] = {
      {"Picture jpg\\a.jpg jpg\\a_t.jpg 12", true, 0, "jpg\\a.jpg", "jpg\\a_t.jpg", 12, "all four fields"},
      {"video vid\\v.yvm jpg\\v.jpg 3", true, 1, "vid\\v.yvm", "jpg\\v.jpg", 3, "the kind in any case"},
      {"SOUND wav\\s.wav jpg\\s.jpg -1", true, 2, "wav\\s.wav", "jpg\\s.jpg", -1, "sound"},
      {"bD SCP\\Bds\\BDp_13.scp jpg\\b.jpg 4", true, 3, "SCP\\Bds\\BDp_13.scp", "jpg\\b.jpg", 4, "comic"},
      {"Bd scp/bds/strip.SCP jpg\\b.jpg", true, 3, "scp/bds/strip.SCP", "jpg\\b.jpg", -1, "a comic, '/' and any case"},
      {"Bd Scp\\Global.scp jpg\\b.jpg 4", false, 0, "", "", 0, "a comic line naming the game's own script"},
      {"Bd Scp\\Bds\\..\\Global.scp jpg\\b.jpg", false, 0, "", "", 0, "a comic line climbing out of the comics"},
      {"Bd Scp\\Bds\\Sub\\x.scp jpg\\b.jpg", false, 0, "", "", 0, "a comic line naming a folder below"},
      {"Bd Scp\\Bds\\BDp_13.txt jpg\\b.jpg", false, 0, "", "", 0, "a comic line naming no script"},
      {"Bd Scp\\Bds\\.scp jpg\\b.jpg", false, 0, "", "", 0, "a comic line naming no file"},
      {"Bd Scp\\BdsX.scp jpg\\b.jpg", false, 0, "", "", 0, "a comic line beside the comics' folder"},
      {"Movie vid\\v.yvm jpg\\v.jpg 3", true, 0, "vid\\v.yvm", "jpg\\v.jpg", 3, "an unknown kind is a picture"},
      {"Video vid\\v.yvm jpg\\v.jpg", true, 1, "vid\\v.yvm", "jpg\\v.jpg", -1, "no text id"},
      {"Video vid\\v.yvm jpg\\v.jpg abc", true, 1, "vid\\v.yvm", "jpg\\v.jpg", -1, "a text id that is no number"},
      {"Video vid\\v.yvm jpg\\v.jpg 7x more", true, 1, "vid\\v.yvm", "jpg\\v.jpg", 7, "digits then text, words after"},
      {"  Picture\ta.jpg   b.jpg\t 5\r", true, 0, "a.jpg", "b.jpg", 5, "tabs, runs of blanks, a carriage return"},
      {"Picture " + word63 + " b.jpg 1", true, 0, word63.c_str(), "b.jpg", 1, "a word at the limit"},
      {"Picture " + word64 + " b.jpg 1", false, 0, "", "", 0, "a word past the limit"},
      {"Picture a.jpg b.jpg " + word64, false, 0, "", "", 0, "a long text id word"},
      {word64 + " a.jpg b.jpg 1", false, 0, "", "", 0, "a long kind"},
      {"Picture a.jpg", false, 0, "", "", 0, "two words"},
      {"", false, 0, "", "", 0, "an empty line"},
      {"   \t ", false, 0, "", "", 0, "blanks only"},
  };
  for (const Case& c : cases) {
    const auto entry = CMediaList::ParseLine(c.line);
    // The assertion ends the test on a mismatch, so the fields below are compared only when an
    // entry was both expected and given. Rows that expect nothing leave the loop body at the next
    // line, and their other columns are never read.
    ASSERT_EQ(entry.has_value(), c.parsed) << c.why;
    if (!entry) continue;
    EXPECT_EQ(entry->type, c.type) << c.why;
    EXPECT_EQ(entry->path, c.path) << c.why;
    EXPECT_EQ(entry->thumb, c.thumb) << c.why;
    EXPECT_EQ(entry->textId, c.textId) << c.why;
  }
}

TEST(MediaList, LinesAreReadWithoutTheirEndsAndAnOverlongOneIsSkippedWhole) {
  // The limit for a line is 253 characters. The line of 254 leaves no shortened or split remainder
  // in the result, and reading goes on with "after".
  const std::string fits(253, 'x');
  const std::string tooLong(254, 'y');
  std::istringstream in("first\n" + fits + "\n" + tooLong + "\nafter\nlast without end");
  // The last line counts although the stream ends without a line break. The vector stands in
  // parentheses because the preprocessor would otherwise take the commas inside its braces as
  // separators of macro arguments.
  EXPECT_EQ(CMediaList::ReadLines(in), (std::vector<std::string>{"first", fits, "after", "last without end"}));
}

// The paths are placeholders, since the browser tests depend on nothing but the type and the
// number of entries.
MediaEntry Entry(int type) {
  MediaEntry entry;
  entry.type = type;
  entry.path = "p";
  entry.thumb = "t";
  return entry;
}

CMediaBrowser Browser(unsigned perPage, size_t count) {
  CMediaBrowser browser(perPage);
  for (size_t i = 0; i < count; ++i) browser.Add(Entry(MediaEntry::kPicture));
  return browser;
}

// Start, Previous, Next, End.
std::string Buttons(const CMediaBrowser& browser) {
  std::string states;
  // The cast relies on the button values running from 0 to kButtons - 1 in the order start,
  // previous, next, end. "0011" thus means that just next and end can be pressed.
  for (int button = 0; button < CMediaBrowser::kButtons; ++button) {
    states += browser.IsEnabled(static_cast<CMediaBrowser::Button>(button)) ? '1' : '0';
  }
  return states;
}

// The last page is (count - 1) / 9, counted from 0: 10 entries end on page 1 with one thumbnail,
// 28 on page 3 with 28 - 27 = 1. Pressing past either end leaves the page where it is.
TEST(MediaBrowser, PagesOfNineThumbnails) {
  struct Case {
    size_t count;
    std::vector<CMediaBrowser::Button> presses;
    unsigned page;
    unsigned shown;  // thumbnails on the page
    const char* buttons;
  } cases[] = {
      {0, {}, 0, 0, "0000"},
      {9, {}, 0, 9, "0000"},
      {9, {CMediaBrowser::kNext}, 0, 9, "0000"},
      {10, {}, 0, 9, "0011"},
      {10, {CMediaBrowser::kNext}, 1, 1, "1100"},
      {10, {CMediaBrowser::kEnd, CMediaBrowser::kNext}, 1, 1, "1100"},
      {10, {CMediaBrowser::kEnd, CMediaBrowser::kPrevious, CMediaBrowser::kPrevious}, 0, 9, "0011"},
      {28, {CMediaBrowser::kEnd}, 3, 1, "1100"},
      {28, {CMediaBrowser::kEnd, CMediaBrowser::kStart}, 0, 9, "0011"},
      {28, {CMediaBrowser::kNext, CMediaBrowser::kNext}, 2, 9, "1111"},
  };
  for (const Case& c : cases) {
    CMediaBrowser browser = Browser(9, c.count);
    for (CMediaBrowser::Button press : c.presses) browser.Press(press);
    unsigned shown = 0;
    while (shown < 9 && browser.Thumb(shown) != nullptr) ++shown;
    EXPECT_EQ(browser.GetPage(), c.page) << c.count;
    EXPECT_EQ(shown, c.shown) << c.count;
    EXPECT_EQ(Buttons(browser), c.buttons) << c.count << " entries, page " << c.page;
  }
}

TEST(MediaBrowser, TheSingleViewStepsThroughEntriesAndFollowsWithThePage) {
  CMediaBrowser browser = Browser(9, 10);
  EXPECT_EQ(browser.PressThumb(8), CMediaBrowser::ThumbPress::kOpen);
  EXPECT_FALSE(browser.IsGridMode());
  EXPECT_EQ(browser.GetCurrent(), 8u);
  // Entry 8 of 10 has neighbours on both sides, so all four buttons work, while the grid's page 0
  // would give "0011". The next press reaches entry 9, and 9 / 9 puts the browser on page 1.
  EXPECT_EQ(Buttons(browser), "1111");
  browser.Press(CMediaBrowser::kNext);
  EXPECT_EQ(browser.GetCurrent(), 9u);
  EXPECT_EQ(browser.GetPage(), 1u) << "the page follows the entry";
  EXPECT_EQ(Buttons(browser), "1100");
  browser.Press(CMediaBrowser::kNext);
  EXPECT_EQ(browser.GetCurrent(), 9u);
  browser.Press(CMediaBrowser::kStart);
  EXPECT_EQ(browser.GetCurrent(), 0u);
  EXPECT_EQ(browser.GetPage(), 0u);
  browser.PressView();
  EXPECT_TRUE(browser.IsGridMode());
}

TEST(MediaBrowser, TheFixedModeKeepsTheViewButASoundStillPlays) {
  CMediaBrowser browser(9);
  browser.Add(Entry(MediaEntry::kPicture));
  browser.Add(Entry(MediaEntry::kSound));
  browser.SetFixedMode(true);
  // Takes a refresh request the setup may have left, so that the check further down sees just what
  // the thumbnail presses caused.
  browser.TakeRefresh();
  EXPECT_EQ(browser.PressThumb(0), CMediaBrowser::ThumbPress::kNone);
  EXPECT_EQ(browser.PressThumb(1), CMediaBrowser::ThumbPress::kPlaySound);
  EXPECT_EQ(browser.PressThumb(2), CMediaBrowser::ThumbPress::kNone) << "no entry there";
  EXPECT_TRUE(browser.IsGridMode());
  EXPECT_FALSE(browser.TakeRefresh());
  // Setting the mode directly still works while it is fixed; it is the view press after it that is
  // ignored.
  browser.SetGridMode(false);
  browser.PressView();
  EXPECT_FALSE(browser.IsGridMode());
  browser.SetFixedMode(false);
  EXPECT_EQ(browser.PressThumb(1), CMediaBrowser::ThumbPress::kPlaySound) << "a sound never leaves the grid";
  EXPECT_EQ(browser.PressThumb(0), CMediaBrowser::ThumbPress::kOpen);
}

// A page size of 0 cannot be used as a divisor, so the page stays 0 whatever the entry. An empty
// browser has no last index to go to: End leaves the current entry at 0, and Current() gives null.
TEST(MediaBrowser, WithoutThumbnailsEveryPageIsTheFirstAndAnEmptyViewMovesNowhere) {
  CMediaBrowser empty(0);
  empty.SetGridMode(false);
  EXPECT_EQ(Buttons(empty), "0000");
  empty.Press(CMediaBrowser::kNext);
  empty.Press(CMediaBrowser::kEnd);
  EXPECT_EQ(empty.GetCurrent(), 0u);
  EXPECT_EQ(empty.Current(), nullptr);
  CMediaBrowser slides = Browser(0, 3);
  slides.SetGridMode(false);
  slides.Press(CMediaBrowser::kNext);
  slides.Press(CMediaBrowser::kNext);
  EXPECT_EQ(slides.GetCurrent(), 2u);
  EXPECT_EQ(slides.GetPage(), 0u);
  EXPECT_EQ(Buttons(slides), "1100");
}

}  // namespace
