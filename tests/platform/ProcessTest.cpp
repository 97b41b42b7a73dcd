#include "platform/system/Process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandLine, SplitsAtBlanksAndKeepsQuotedPartsWhole) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"true", {"true"}},
      {"  a  b\tc ", {"a", "b", "c"}},
      {"sh -c \"exit 3\"", {"sh", "-c", "exit 3"}},
      {"a'b c'd", {"ab cd"}},
      {"\"\" x", {"", "x"}},
      {"say \"it's\"", {"say", "it's"}},
      {"a;b | c > d $HOME", {"a;b", "|", "c", ">", "d", "$HOME"}},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::SplitCommandLine(c.line), c.words) << c.line;
}

TEST(CommandLine, RunsTheProgramWithoutAShellAndAnswersItsStatus) {
  struct Case {
    const char* line;
    int status;
  };
  const Case cases[] = {
      {"true", 0},
      {"false", 1},
      {"sh -c 'exit 7'", 7},
      {"false || true", 1},  // "||" and "true" are false's arguments
      {"sh -c 'kill -TERM $$'", 128 + 15},
      {"no-such-program-anywhere", 127},
      {"", 127},
  };
  for (const Case& c : cases) EXPECT_EQ(plat::RunCommand(c.line), c.status) << c.line;
}

}  // namespace
