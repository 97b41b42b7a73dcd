// The input recorder's writing of a finished recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/InputRecorder.h"
#include "display/InputDispatch.h"
#include "platform/system/WholeFile.h"
#include "tests/LogCapture.h"
#include "tests/TestFolder.h"

namespace {

// Two mouse events: the left button pressed, then let go.
void RecordAClick(CInputRecorder& recorder) {
  recorder.StartRecording(false);
  // The recorder reads the global button state at each tick, so each change needs a tick of its
  // own to become an event.
  MouseButtons = 1;
  recorder.Tick(0);
  MouseButtons = 0;
  recorder.Tick(0);
}

struct UnwritableCase {
  const char* why;
  std::filesystem::path file;
  plat::WriteFault fault;
};

TEST(InputRecorderTest, AFailedWriteIsLoggedAndKeepsTheRecordingForAnotherTry) {
  const TestFolder folder;
  // The cases fail at different points: the file cannot be opened, the write is made to fail by
  // the test hook, or the device itself refuses the data.
  const UnwritableCase cases[] = {
      {"the folder is missing", folder / "missing" / "sequence.rec", plat::WriteFault::None},
      {"the disk fills up", folder / "sequence.rec", plat::WriteFault::DiskFull},
      {"a device stands in place of the file", "/dev/full", plat::WriteFault::None},
  };
  for (const UnwritableCase& c : cases) {
    // Systems without this device skip the case.
    if (c.file == "/dev/full" && !std::filesystem::exists(c.file)) continue;
    CLogCapture log;
    CInputRecorder recorder;
    RecordAClick(recorder);
    plat::SetWriteFaultForTests(c.fault);
    EXPECT_FALSE(recorder.WriteSequence(c.file.c_str())) << c.why;
    // The fault is global, so it is lifted before the retry below, which has to succeed.
    plat::SetWriteFaultForTests(plat::WriteFault::None);
    // No partial file may remain. The device still exists afterwards but is not a regular file, so
    // it passes.
    EXPECT_FALSE(std::filesystem::exists(c.file) && std::filesystem::is_regular_file(c.file)) << c.why;
    EXPECT_TRUE(CLogCapture::Contains(c.file.string())) << c.why << ": " << CLogCapture::Text();
    EXPECT_TRUE(recorder.HasUnwrittenRecording()) << c.why;
    EXPECT_FALSE(recorder.IsRecording()) << c.why;

    const std::filesystem::path retry = folder / "retry.rec";
    EXPECT_TRUE(recorder.WriteSequence(retry.c_str())) << c.why;
    EXPECT_FALSE(recorder.HasUnwrittenRecording()) << c.why;
    // Press, release and end make three events. If the failed try had left its end event in the
    // recording, the retry would write four.
    ASSERT_EQ(folder.Read("retry.rec").size(), 3 * sizeof(CInputRecorder::Event))
        << c.why << ": both clicks' events and one end event";
    EXPECT_EQ(recorder.GetEvents().back().type, CInputRecorder::kEnd) << c.why;
  }
}

TEST(InputRecorderTest, AWrittenRecordingIsNotWrittenAgain) {
  const TestFolder folder;
  CInputRecorder recorder;
  RecordAClick(recorder);
  const std::filesystem::path first = folder / "first.rec";
  EXPECT_TRUE(recorder.WriteSequence(first.c_str()));
  const std::filesystem::path second = folder / "second.rec";
  // Having nothing left to write counts as success, although no second file appears.
  EXPECT_TRUE(recorder.WriteSequence(second.c_str()));
  EXPECT_FALSE(std::filesystem::exists(second));
}

}  // namespace
