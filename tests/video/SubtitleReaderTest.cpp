/*
 * Checks that subtitle text is parsed into timed entries and that the text for a given moment is
 * found by walking through them. Most tests hand a string to ParseAll and read Entries() back; the
 * last one puts the same string in a temporary data folder and reaches it through the file manager
 * and Load. GetText keeps a position between calls, so its results depend on the calls before.
 */
#include "video/SubtitleReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/FileManager.h"
#include "tests/TestFolder.h"

namespace {

const char kTwoEntries[] =
    "1\r\n"
    "00:00:01,500 --> 00:00:04,000\r\n"
    "Who goes there?\r\n"
    "\r\n"
    "2\r\n"
    "00:01:05,000 --> 00:01:07,250\r\n"
    "A friend.\r\n"
    "Open the gate.\r\n";  // no empty line after the last entry

TEST(SrtSubtitles, TimesAndLinesOfEachEntry) {
  CSrtSubtitleReader reader;
  reader.ParseAll(kTwoEntries);
  ASSERT_EQ(reader.Entries().size(), 2u);
  EXPECT_FLOAT_EQ(reader.Entries()[0].start, 1.5f);
  EXPECT_FLOAT_EQ(reader.Entries()[0].end, 4.0f);
  EXPECT_EQ(reader.Entries()[0].text, "Who goes there?");
  // One minute and five seconds give 1 * 60 + 5 = 65; the end adds 250 thousandths to 67 seconds.
  EXPECT_FLOAT_EQ(reader.Entries()[1].start, 65.0f);
  EXPECT_FLOAT_EQ(reader.Entries()[1].end, 67.25f);
  EXPECT_EQ(reader.Entries()[1].text, "A friend.\r\nOpen the gate.");
}

TEST(SrtSubtitles, TextsShowStrictlyBetweenTheirTimesAndTheWalkOnlyGoesForward) {
  CSrtSubtitleReader reader;
  reader.ParseAll(kTwoEntries);
  // One reader takes these rows in turn, so their order is part of the test. A time equal to a
  // start (1.5) or an end (4.0) shows nothing.
  const std::pair<float, const char*> walk[] = {
      {0.5f, ""}, {1.5f, ""}, {1.6f, "Who goes there?"}, {4.0f, ""}, {4.1f, ""},
      {66.0f, "A friend.\r\nOpen the gate."}, {67.25f, ""}, {70.0f, ""},
      {2.0f, ""},  // the first entry has been passed over for good
  };
  for (const auto& [time, text] : walk) EXPECT_EQ(reader.GetText(time), text) << time;
  reader.Rewind();
  EXPECT_EQ(reader.GetText(2.0f), "Who goes there?");
}

TEST(SrtSubtitles, LineEndsAndDamagedEntries) {
  struct Case {
    const char* why;
    const char* data;
    size_t entries;
    const char* lastText;
  };
  const Case cases[] = {
      {"bare line feeds keep the last letter", "1\n00:00:01,000 --> 00:00:02,000\nHello\n\n", 1, "Hello"},
      {"blank lines at the end add no entry", "1\r\n00:00:01,000 --> 00:00:02,000\r\nHi\r\n\r\n\r\n\r\n", 1, "Hi"},
      {"an entry whose times cannot be read ends the file",
       "1\r\n00:00:01,000 --> 00:00:02,000\r\nFirst\r\n\r\n2\r\nsoon --> later\r\nLost\r\n", 1, "First"},
      {"an entry without text", "1\r\n00:00:01,000 --> 00:00:02,000\r\n", 1, ""},
      {"nothing", "", 0, nullptr},
  };
  for (const Case& c : cases) {
    CSrtSubtitleReader reader;
    reader.ParseAll(c.data);
    ASSERT_EQ(reader.Entries().size(), c.entries) << c.why;
    // The row without entries has a null text, because back() on an empty vector is undefined.
    if (c.lastText) {
      EXPECT_EQ(reader.Entries().back().text, c.lastText) << c.why;
    }
  }
}

TEST(PlainSubtitles, OneEntryALineWithBarsForLineBreaks) {
  CSubtitleReader reader;
  reader.ParseAll("[1.5][3.25]Hello|there\n[4][5]Bye\n");
  ASSERT_EQ(reader.Entries().size(), 2u);
  EXPECT_FLOAT_EQ(reader.Entries()[0].start, 1.5f);
  EXPECT_FLOAT_EQ(reader.Entries()[0].end, 3.25f);
  EXPECT_EQ(reader.Entries()[0].text, "Hello\nthere");
  EXPECT_EQ(reader.Entries()[1].text, "Bye");
}

TEST(SrtSubtitles, LoadReadsThroughTheFileManager) {
  TestFolder root("subtitles");
  const std::filesystem::path file = root.Path() / "CMN/CMN/Video/intro.srt";
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << kTwoEntries;
  CFileManager files;
  files.SetDataDir(root.Path().c_str());
  files.SetDiscCallback([](int) { return false; });
  files.AddFile("Video\\intro.srt", kLocationLoose, false);

  CSrtSubtitleReader reader;
  ASSERT_TRUE(reader.Load(files, "Video\\intro.srt"));
  EXPECT_EQ(reader.Entries().size(), 2u);
  // A failed load also drops the two entries of the load before it.
  EXPECT_FALSE(reader.Load(files, "Video\\missing.srt"));
  EXPECT_TRUE(reader.Entries().empty());
}

}  // namespace
