/*
 * Runs Lua snippets through the core's script manager and checks what the engine-control functions
 * return and change. The fixture writes a config.ini into a temporary folder, points the
 * executable folder there and then creates the core, so that paths and files resolve inside it.
 * Eval carries a snippet's result back as text, and effects without a result are read from the
 * core itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "FakeScriptHost.h"
#include "base/Processor.h"
#include "core/Core.h"
#include "platform/system/Time.h"
#include "tests/TestFolder.h"

namespace {

// The engine-control script functions against the real core, its script
// manager and config.ini.
class CoreScriptFunctionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The file has to be there and the executable folder set before the core is created. PATH
    // makes the temporary folder the data folder that the file checks below are held to.
    std::ofstream(m_folder / "config.ini") << "[OPTION]\nbUseHardware=1\n[INSTALL]\nPATH=" << m_folder.string() << "\n";
    plat::SetExecutableDirForTests(m_folder);
    CCore::SetInstance(new CCore);
    m_manager = GetCore()->GetScriptManager();
    m_manager->Create(nullptr);
  }
  void TearDown() override {
    CCore::SetInstance(nullptr);
  }

  // A snippet leaves its result in the global r, which is emptied first so that an older result
  // cannot pass for a new one. Numbers are cut to whole ones, so 1 comes back as "1", and a value
  // that is neither number nor text comes back as "nil".
  std::string Eval(const std::string& code) {
    m_manager->DoString(("r = nil " + code).c_str());
    ScriptValue value;
    m_manager->GetValueWithName("r", value);
    if (value.type == ScriptValue::Number) return std::to_string(static_cast<int>(value.number));
    return value.type == ScriptValue::String ? value.text : "nil";
  }

  CLogCapture m_log;
  TestFolder m_temp{"script-core"};
  // Initialised from m_temp, so it must stay declared after it.
  const std::filesystem::path m_folder = m_temp.Path();
  CScriptManager* m_manager = nullptr;
};

TEST_F(CoreScriptFunctionTest, ScriptFunctionsActThroughTheCore) {
  EXPECT_EQ(Eval("SetMemoVar('sLoadAndSet', 'slot2') r = GetMemoVar('sLoadAndSet')"), "slot2");
  EXPECT_EQ(Eval("SetSectionMemoVar('Extra', 'k', 'v') r = GetSectionMemoVar('Extra', 'k')"), "v");
  EXPECT_EQ(Eval("r = GetMemoVar('Missing')"), "nil");
  const size_t queued = GetCore()->GetQueuedCommandCount();
  // The call queues one command and stores its fourth argument, 2, as bScreenResolution. The count
  // is compared with the one taken before, as the core may already hold commands.
  EXPECT_EQ(Eval("r = GfxEngineUpdate(0, 1, 1, 2, 0)"), "1");
  EXPECT_EQ(GetCore()->GetQueuedCommandCount(), queued + 1);
  std::string value;
  GetCore()->GetMemoVar("bScreenResolution", value);
  EXPECT_EQ(value, "2");
  Eval("SkipFlips(3)");
  EXPECT_EQ(GetCore()->GetSkippedFlips(), 3);
  EXPECT_EQ(Eval("r = IsDevMode()"), "0");
  EXPECT_EQ(Eval("r = SendCommand('Nothing', '')"), "nil");
  EXPECT_EQ(Eval("SetGameVersion(2, 0, 1) r = GetGameVersion()"), "2.0.1");
}

TEST_F(CoreScriptFunctionTest, FilesPathsAndTimeComeFromTheCoreDataFolder) {
  std::filesystem::create_directories(m_folder / "Scp");
  std::ofstream(m_folder / "Scp" / "Here.scp") << "HERE = {}\n";
  // The Lua text escapes each backslash of a name.
  const std::string outside = R"(..\\)" + m_folder.filename().string() + R"(\\Scp\\Here.scp)";
  // The outside name climbs out of the data folder and comes back to the same existing file. The
  // answer 0 is therefore due to the way the name goes, not to a missing file.
  const struct {
    std::string code;
    std::string expected;
    const char* why;
  } cases[] = {
      {R"(r = IsFileExist('Scp\\Here.scp'))", "1", "a file under the data folder"},
      {R"(r = IsFileExist('scp/HERE.SCP'))", "1", "either separator, any letter case"},
      {R"(r = IsFileExist('Scp\\Absent.scp'))", "0", "no such file"},
      {R"(r = IsFileExist('Scp'))", "0", "a folder is no file"},
      {"r = IsFileExist('" + outside + "')", "0", "a name that leaves the data folder"},
      {R"(r = BuildCmnPath('Scp\\Global.scp'))", m_folder.string() + R"(\CMN\CMN\Scp\Global.scp)",
       "the data folder, a backslash, CMN twice"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.code), c.expected) << c.why;

  // The game clock is set to 12.345 s while the timer clock counts from the
  // machine's start, so the answer tells which clock GetTime reads, and a
  // GetTime that always answered 0 fails too.
  const ClockSource previous = SetClockSource([] { return 12.345; });
  // The core keeps the time worked out here, 12.345 s as 12345 ms. The clock source is put back
  // before GetTime is called, so the script must get the stored value and not a new reading.
  const auto gameTime = static_cast<uint32_t>(GetCore()->ComputeGameTime());
  SetClockSource(previous);
  ASSERT_EQ(gameTime, 12345u);
  ASSERT_GT(plat::TimeMilliseconds() - gameTime, 1000u);
  EXPECT_EQ(Eval("r = GetTime()"), std::to_string(gameTime)) << "the core's game time";
}

}  // namespace
