// The tours' script of timed events: what a line may say, and how a line
// that does not fit is named.
#include <gtest/gtest.h>

#include <string>

#include "base/ScanCodes.h"
#include "tests/TestFolder.h"
#include "tests/playthrough/Tour.h"

namespace playthrough {
namespace {

TEST(PlayThroughTour, StepsOptionsAndCommentsAreReadInOrder) {
  TestFolder folder("tour");
  const auto file = folder.Write("walk.tour",
                                 "# a walk\noption bIntro=0\n\nwait 0.5   # half a second\nkey Return\n"
                                 "move 0.25 1\nmove 0.5 0.5 -3 12\nclick\nshot hall\nsettle\ntap Space\npress\n"
                                 "release\nends 0\n");
  Tour tour;
  std::string error;
  ASSERT_TRUE(ReadTour(file, tour, error)) << error;
  EXPECT_EQ(tour.name, "walk");
  // The option appears here and is absent from the verbs below.
  EXPECT_EQ(tour.options, (std::vector<std::string>{"bIntro=0"}));
  std::vector<std::string> verbs;
  for (const TourStep& step : tour.steps) verbs.push_back(step.verb);
  EXPECT_EQ(verbs, (std::vector<std::string>{"wait", "key", "move", "move", "click", "shot", "settle", "tap", "press",
                                             "release", "ends"}));
  EXPECT_EQ(tour.steps[0].line, 4);
  // The words stay text, and the comment after them on the same line is gone.
  EXPECT_EQ(tour.steps[0].words, (std::vector<std::string>{"0.5"}));
  // Step 2 is the first move, after wait and key; its short form keeps two words, with no offset
  // filled in.
  EXPECT_EQ(tour.steps[2].words, (std::vector<std::string>{"0.25", "1"}));
}

TEST(PlayThroughTour, ALineThatDoesNotFitIsNamedWithItsFileAndLine) {
  struct Case {
    const char* line;
    const char* reason;
  };
  // The cases reach each check of CheckStep in turn. "move 0.5 0.5 3 down" has an allowed count of
  // four words, so it gets as far as the number check, while "tap" alone must fail on its count
  // before its missing key name is looked up.
  const Case cases[] = {
      {"jump 3", "unknown step 'jump'"},
      {"wait", "'wait' takes 1 word(s)"},
      {"move 0.5", "'move' takes 2 or 4 word(s)"},
      {"move 0.5 0.5 3", "'move' takes 2 or 4 word(s)"},
      {"move 0.5 0.5 3 down", "'move' takes numbers"},
      {"wait soon", "'wait' takes numbers"},
      {"key Hyper", "unknown key 'Hyper'"},
      {"tap", "'tap' takes 1 word(s)"},
      {"option bIntro", "an option is KEY=VALUE"},
      {"click twice", "'click' takes 0 word(s)"},
      {"press 1", "'press' takes 0 word(s)"},
  };
  TestFolder folder("tour");
  for (const Case& test : cases) {
    const auto file = folder.Write("bad.tour", std::string("wait 1\n") + test.line + "\n");
    Tour tour;
    std::string error;
    EXPECT_FALSE(ReadTour(file, tour, error)) << test.line;
    // The whole message is compared, so a change of wording in CheckStep or WordCountsText has to
    // be made here too.
    EXPECT_EQ(error, file.string() + ":2: " + test.reason);
  }
}

TEST(PlayThroughTour, KeysAreNamedAsOnTheKeyboard) {
  EXPECT_EQ(ScanCodeOf("Return"), kScanReturn);
  EXPECT_EQ(ScanCodeOf("Escape"), kScanEscape);
  EXPECT_EQ(ScanCodeOf("Space"), kScanSpace);
  // Lower case is a different name and gets the 0 of an unknown key.
  EXPECT_EQ(ScanCodeOf("return"), 0);
  // The house's keys for the keypads are the digits' keys of the main block.
  EXPECT_EQ(ScanCodeOf("2"), 0x03);
  EXPECT_EQ(ScanCodeOf("3"), 0x04);
}

}  // namespace
}  // namespace playthrough
