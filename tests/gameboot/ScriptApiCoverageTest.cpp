// The script API as the game's scripts find it: every name of the list is a
// function of the running sample game, and the engine binds nothing the
// list lacks.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "script/ScriptApi.h"

namespace gameboot {
namespace {

struct ApiGroup {
  std::string title;
  std::vector<std::string> names;
};

// tests/data/script/script-api-names.txt: "# group: <title>" lines, then names.
std::vector<ApiGroup> ReadApiNames() {
  std::ifstream in(std::string(ENGINE_TEST_DATA) + "/script/script-api-names.txt");
  std::vector<ApiGroup> groups;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# group: ", 0) == 0) {
      groups.push_back({line.substr(9), {}});
    } else if (!line.empty() && line[0] != '#' && !groups.empty()) {
      groups.back().names.push_back(line);
    }
  }
  return groups;
}

TEST_F(SampleGame, EveryNameOfTheScriptApiIsAFunctionOfTheRunningGame) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(2);
  const std::vector<ApiGroup> groups = ReadApiNames();
  std::set<std::string> listed;
  for (const ApiGroup& group : groups) {
    std::string missing;
    for (const std::string& name : group.names) {
      listed.insert(name);
      if (ScriptValue("type(" + name + ")") != "'function'") missing += " " + name;
    }
    EXPECT_EQ(missing, "") << group.title << " misses";
  }
  ASSERT_EQ(listed.size(), 231u);

  size_t count = 0;
  const ScriptBindingEntry* entries = GetScriptApi(&count);
  for (size_t i = 0; i < count; ++i) EXPECT_TRUE(listed.count(entries[i].name)) << entries[i].name << " is not listed";
}

}  // namespace
}  // namespace gameboot
