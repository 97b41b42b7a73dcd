/*
 * Runs small programs through RunProgram and compares the status it answers for a normal exit, a
 * death by signal and a program that cannot be started.
 */
#include "platform/system/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(RunProgram, RunsTheProgramWithoutAShellAndAnswersItsStatus) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
  };
  // SIGTERM is signal 15, so the shell that kills itself answers 143.
  const Case cases[] = {
      {{"true"}, 0},
      {{"false"}, 1},
      {{"sh", "-c", "exit 7"}, 7},
      {{"false", "||", "true"}, 1},  // arguments of false, not shell syntax
      {{"sh", "-c", "kill -TERM $$"}, 128 + 15},
      {{"no-such-program-anywhere"}, 127},
      {{}, 127},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::RunProgram(c.arguments), c.status) << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
