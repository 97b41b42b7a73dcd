/*
 * Tests the log's file and debugger copies, then the separate trace callback and trace stream. The
 * fixture gives each log test a fresh folder and directs the debug sink into g_captured; the tests
 * then set the log flag, open the log and compare what arrived. The flag has to be set before
 * Open, which looks at it. The trace tests have no fixture, so they clear the list and put back
 * the callbacks themselves.
 */
#include "base/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/DebugOutput.h"
#include "tests/TestFolder.h"

namespace {

std::vector<std::string> g_captured;
void Capture(const char* text) { g_captured.emplace_back(text); }

// A missing file reads as empty text, so a test that cares about the difference checks for
// existence itself.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_path = m_folder / "report.log";
    g_captured.clear();
    m_previousSink = plat::SetDebugSink(Capture);
  }
  void TearDown() override {
    plat::SetDebugSink(m_previousSink);
    CLog::SetEnabled(false);
  }
  TestFolder m_folder{"log"};
  std::filesystem::path m_path;
  plat::DebugSink m_previousSink = nullptr;
};

TEST_F(LogTest, WritesNothingWhileTheLogFlagIsOff) {
  CLog::SetEnabled(false);
  // Both copies are asked for here, so the silence can come from the flag alone.
  CLog::Open(m_path.c_str(), true, true);
  LogMessage("hello");
  EXPECT_FALSE(std::filesystem::exists(m_path));
  EXPECT_TRUE(g_captured.empty());
}

TEST_F(LogTest, OpeningWhileTheLogFlagIsOffLeavesAnOldFileAlone) {
  // The temporary stream closes at the end of the statement, so the text is in the file before
  // Open runs.
  std::ofstream(m_path) << "previous run\n";
  CLog::SetEnabled(false);
  CLog::Open(m_path.c_str(), true, true);
  EXPECT_EQ(ReadFile(m_path), "previous run\n");
}

TEST_F(LogTest, EveryMessageEndsWithExactlyOneNewline) {
  CLog::SetEnabled(true);
  CLog::Open(m_path.c_str(), true, false);
  // The banner is read back first, so the comparison below does not depend on its wording.
  const std::string banner = ReadFile(m_path);
  LogMessage("with\n");
  LogMessage("without");
  LogMessage("%s", "");
  const char* emptyFormat = "";
  LogMessage(emptyFormat, 0);
  LogMessage(nullptr);
  // The three calls without any text add just one blank line between them.
  EXPECT_EQ(ReadFile(m_path), banner + "with\nwithout\n\n");
}

TEST_F(LogTest, ReopeningTruncatesTheFile) {
  CLog::SetEnabled(true);
  CLog::Open(m_path.c_str(), true, false);
  LogMessage("first run");
  CLog::Open(m_path.c_str(), true, false);
  LogMessage("second run");
  const std::string content = ReadFile(m_path);
  EXPECT_EQ(content.find("first run"), std::string::npos);
  // Searching backwards from position 0 can match at the very start only, so this checks how the
  // file begins.
  EXPECT_EQ(content.rfind("//====", 0), 0u);
  const size_t debugging = content.find("// Debugging : ");
  ASSERT_NE(debugging, std::string::npos);
  EXPECT_EQ(content.find("// Debugging : ", debugging + 1), std::string::npos);  // one banner only
  EXPECT_TRUE(content.ends_with("//\nsecond run\n"));
}

TEST_F(LogTest, AFileThatCannotBeOpenedStillLeavesTheDebuggerCopy) {
  // m_path itself is not created in this test, so the folder below it is missing and the file
  // cannot be opened.
  const std::filesystem::path unwritable = m_path / "no-such-folder" / "report.log";
  CLog::SetEnabled(true);
  CLog::Open(unwritable.c_str(), true, true);
  // Drops whatever Open sent to the debugger, leaving just the message to compare.
  g_captured.clear();
  LogMessage("still %s", "here");
  EXPECT_EQ(g_captured, (std::vector<std::string>{"still here", "\n"}));
  EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST_F(LogTest, DebuggerCopyComesWithItsOwnNewline) {
  CLog::SetEnabled(true);
  CLog::Open(nullptr, false, true);
  LogMessage("abc");
  LogMessage("%d\n", 12);
  // "abc" arrives as two pieces, text and newline; a message that brings its own newline arrives
  // as one.
  EXPECT_EQ(g_captured, (std::vector<std::string>{"abc", "\n", "12\n"}));
}

TEST_F(LogTest, MessagesOfAnyLengthAreWrittenWhole) {
  // Each half is below 65,536 characters, but joined by the bar they make 80,001.
  const std::string half(40000, 'h');
  // The lengths lie just below, at and above 65,536. The field width case gets a long text from
  // tiny arguments: 69,999 blanks and the digit 7.
  const struct {
    const char* why;
    std::function<void()> log;
    std::string text;
  } cases[] = {
      {"65,535 characters", [] { LogMessage("%s", std::string(65535, 'a').c_str()); },
       std::string(65535, 'a')},
      {"65,536 characters", [] { LogMessage("%s", std::string(65536, 'b').c_str()); },
       std::string(65536, 'b')},
      {"65,537 characters", [] { LogMessage("%s", std::string(65537, 'c').c_str()); },
       std::string(65537, 'c')},
      {"200,000 characters with their own newline",
       [] { LogMessage("%s\n", std::string(199999, 'd').c_str()); }, std::string(199999, 'd') + "\n"},
      {"a field width of 70,000", [] { LogMessage("%*d", 70000, 7); }, std::string(69999, ' ') + "7"},
      {"two pieces that fit only together", [&half] { LogMessage("%s|%s", half.c_str(), half.c_str()); },
       half + "|" + half},
  };
  CLog::SetEnabled(true);
  for (const auto& c : cases) {
    // Opening again truncates the file, so it holds just the banner before the case logs its text.
    CLog::Open(m_path.c_str(), true, true);
    const std::string banner = ReadFile(m_path);
    g_captured.clear();
    c.log();
    // Sizes first and a plain comparison after: a failure prints no 200 KB texts.
    const bool newline = c.text.ends_with('\n');
    const std::string file = ReadFile(m_path);
    const std::string wanted = banner + c.text + (newline ? "" : "\n");
    EXPECT_EQ(file.size(), wanted.size()) << c.why;
    EXPECT_TRUE(file == wanted) << c.why;
    // This has to be an ASSERT, since the lines below read the first entry, which an empty list
    // does not have.
    ASSERT_EQ(g_captured.size(), newline ? 1u : 2u) << c.why;
    EXPECT_EQ(g_captured[0].size(), c.text.size()) << c.why;
    EXPECT_TRUE(g_captured[0] == c.text) << c.why;
  }
}

TEST(TraceTest, CutsTextsTo511CharactersAndFallsBackToTheDebugger) {
  g_captured.clear();
  const TraceCallback previous = SetTraceCallback(Capture);
  EXPECT_EQ(GetTraceCallback(), Capture);
  Trace("%s-%d", std::string(600, 'y').c_str(), 7);
  ASSERT_EQ(g_captured.size(), 1u);
  // The 600 letters alone pass the limit, so the "-7" after them is cut off as well.
  EXPECT_EQ(g_captured[0], std::string(511, 'y'));

  const plat::DebugSink previousSink = plat::SetDebugSink(Capture);
  // Setting a callback returns the one it replaces. With none set, the text goes to the debug
  // sink, which also leads to Capture here.
  EXPECT_EQ(SetTraceCallback(nullptr), Capture);
  Trace("to the debugger %d", 1);
  EXPECT_EQ(g_captured.back(), "to the debugger 1");
  plat::SetDebugSink(previousSink);
  SetTraceCallback(previous);
}

TEST(TraceStreamTest, SendsWholeLinesAndPiecesOf1023Characters) {
  g_captured.clear();
  const TraceCallback previous = SetTraceCallback(Capture);
  // Single characters are held until the newline, then sent as one line.
  TraceStream << 'a' << 'b' << '\n';
  ASSERT_EQ(g_captured, (std::vector<std::string>{"ab\n"}));
  g_captured.clear();
  TraceStream << std::string(1030, 'x');
  // 1030 characters are 1023 + 7: the full piece goes out at once, the other 7 wait for a newline.
  ASSERT_EQ(g_captured.size(), 1u);
  EXPECT_EQ(g_captured[0], std::string(1023, 'x'));
  // Besides sending the rest, the newline leaves no held text behind in the shared stream.
  TraceStream << '\n';
  EXPECT_EQ(g_captured.back(), std::string(7, 'x') + "\n");
  SetTraceCallback(previous);
}

}  // namespace
