/*
 * Tests the splitting of command lines and the application frame: which hooks run, in what order,
 * and with which exit code. The fixture's hooks and exit handler append to g_events, and the frame
 * tests compare that list as a whole. Because the recording exit handler returns, RunApplication
 * comes back to the test. Hooks, exit handler and scheduler are global, so the fixture sets them
 * up and resets them around each test.
 */
#include "base/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Task.h"

namespace {

using Args = std::vector<std::string>;

TEST(SplitCommandLineTest, Table) {
  struct Case {
    const char* line;
    Args expected;
  };
  // A quote inside a word is dropped and does not group: ab"cd ef" still splits at the blank. A
  // closing quote ends the argument even without a blank after it, and an unclosed one runs to the
  // end of the line. A lone quote gives one empty argument.
  const Case cases[] = {
      {"C:\\Game\\adv.exe  a   \"b c\"  \"\"", {"C:\\Game\\adv.exe", "a", "b c", ""}},
      {"\"abc\"def", {"abc", "def"}},
      {"ab\"cd ef\"", {"abcd", "ef"}},
      {"\"a b", {"a b"}},
      {"   \t  ", {}},
      {"", {}},
      {"\t x\ty \t", {"x", "y"}},
      {"\"\"\"\"", {"", ""}},
      {"\"a\"  \"b\"", {"a", "b"}},
      {"\"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
}

TEST(SplitCommandLineTest, HoldsMoreThan256Arguments) {
  std::string line = "prog";
  for (int i = 0; i < 300; ++i) line += " a" + std::to_string(i);
  const Args args = SplitCommandLine(line);
  // The program name and 300 arguments make 301; numbering starts at 0, so the last is a299.
  ASSERT_EQ(args.size(), 301u);
  EXPECT_EQ(args.back(), "a299");
}

TEST(SplitCommandLineTest, JoinedArgumentsSplitBackUnchanged) {
  // The empty argument and the two with a blank or a tab come back whole only if joining quotes
  // them.
  const Args args = {"/usr/bin/adv", "", "with blank", "tab\there", "plain"};
  EXPECT_EQ(SplitCommandLine(JoinCommandLine(args)), args);
}

std::vector<std::string> g_events;
void StartHook(void*) { g_events.push_back("start"); }
void ExitHook(void*) { g_events.push_back("exit"); }
void ExceptionHook(const std::exception& error) { g_events.push_back(std::string("exception: ") + error.what()); }
void RecordExit(int code) { g_events.push_back("process exit " + std::to_string(code)); }

// Unwinds out of the frame the way the real process exit would stop it.
struct ProcessExit {
  int code;
};
void ThrowExit(int code) {
  // Recorded before the throw, as nothing after it runs.
  g_events.push_back("process exit " + std::to_string(code));
  throw ProcessExit{code};
}

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    CTask::ResetScheduler();
    m_previousExit = SetExitHandler(RecordExit);
    // These hooks are locals that die when SetUp returns; that works because the slots keep
    // clones.
    const CApplicationHook start(StartHook);
    const CApplicationHook exit(ExitHook);
    const CExceptionHook exception(ExceptionHook);
    SetStartHook(&start);
    SetExitHook(&exit);
    SetExceptionHook(&exception);
  }
  void TearDown() override {
    SetStartHook(nullptr);
    SetExitHook(nullptr);
    SetExceptionHook(nullptr);
    SetExitHandler(m_previousExit);
    CTask::ResetScheduler();
  }
  ExitHandler m_previousExit = nullptr;
};

TEST_F(ApplicationTest, RunsStartHookLoopAndExitHookThenExitsWithZero) {
  RunApplication({"adv", "-x"});
  EXPECT_EQ(g_events, (Args{"start", "exit", "process exit 0"}));
  EXPECT_EQ(GetArgCount(), 2);
}

TEST_F(ApplicationTest, ExceptionFromATaskGoesToTheExceptionHookWithoutTheExitHook) {
  const CApplicationHook start([](void*) {
    static CTask failing;
    // The task and its step are static because the scheduler runs them after the start hook has
    // returned, when locals would be gone.
    static const CTaskFunction step([](CTask&) { throw std::runtime_error("Direct Draw (Flip) : lost\n"); });
    failing.SetStep(&step);
    failing.StartNow();
  });
  SetStartHook(&start);
  RunApplication({"adv"});
  // There is no "start" because this test replaced the recording start hook. An exception that
  // reached its hook still ends the process with code 0.
  EXPECT_EQ(g_events, (Args{"exception: Direct Draw (Flip) : lost\n", "process exit 0"}));
}

TEST_F(ApplicationTest, ExceptionWithoutAHookIsPrintedAndEndsWithAnError) {
  const CApplicationHook start([](void*) { throw std::runtime_error("no data folder"); });
  SetStartHook(&start);
  // With no hook to take the exception, the exit code becomes 1 instead of 0.
  SetExceptionHook(nullptr);
  ::testing::internal::CaptureStderr();
  RunApplication({"adv"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "no data folder\n");
  EXPECT_EQ(g_events, (Args{"process exit 1"}));
}

int g_context;

TEST_F(ApplicationTest, ExitApplicationRunsTheExitHookThenEndsWithItsCode) {
  // RecordExit would return into the start hook and let the frame go on; throwing ends the run at
  // the exit, so the list shows a single exit code.
  SetExitHandler(ThrowExit);
  const CApplicationHook start([](void* context) { ExitApplication(context, 3); });
  // The address of g_context is what matters, not its value: "exit?" in the list would mean that
  // the hook got another context.
  const CApplicationHook exit([](void* context) { g_events.push_back(context == &g_context ? "exit" : "exit?"); });
  SetStartHook(&start);
  SetExitHook(&exit);
  EXPECT_THROW(RunApplication({"adv"}, &g_context), ProcessExit);
  EXPECT_EQ(g_events, (Args{"exit", "process exit 3"}));
}

TEST_F(ApplicationTest, ExceptionsOutsideTheStandardFamilyPassThroughTheFrame) {
  // An int is no std::exception, so it reaches the caller with neither the hooks nor the exit
  // handler recording anything.
  const CApplicationHook start([](void*) { throw 42; });
  SetStartHook(&start);
  EXPECT_THROW(RunApplication({"adv"}), int);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(ApplicationTest, HookSlotsHoldTheirOwnClones) {
  CApplicationHook* held = GetStartHook();
  ASSERT_NE(held, nullptr);
  SetStartHook(held);  // its own hook: nothing changes
  EXPECT_EQ(GetStartHook(), held);
  // A hook without a function empties the slot, so the run below records no "exit".
  const CApplicationHook empty;
  SetExitHook(&empty);
  EXPECT_EQ(GetExitHook(), nullptr);
  RunApplication({"adv"});
  EXPECT_EQ(g_events, (Args{"start", "process exit 0"}));
}

TEST_F(ApplicationTest, ArgumentAccessors) {
  RunApplication({"adv", "-window", "", "-window"});
  EXPECT_EQ(GetArgCount(), 4);
  // The argument stands at 1 and 3, and the first match wins. The comparison respects case, so
  // "-WINDOW" is not found.
  EXPECT_EQ(FindArg("-window"), 1);
  EXPECT_EQ(FindArg(""), 2);
  EXPECT_EQ(FindArg("-WINDOW"), -1);
  EXPECT_EQ(GetArg(0), "adv");
  EXPECT_EQ(GetArg(-1), "");
  EXPECT_EQ(GetArg(4), "");
  // A new run replaces the old arguments: the empty one found at 2 before is gone.
  RunApplication({});
  EXPECT_EQ(FindArg(""), -1);

  setenv("ENGINE_TEST_VARIABLE", "on", 1);
  EXPECT_EQ(GetEnvVar("ENGINE_TEST_VARIABLE"), "on");
  unsetenv("ENGINE_TEST_VARIABLE");
  EXPECT_EQ(GetEnvVar("ENGINE_TEST_VARIABLE"), "");
}

}  // namespace
