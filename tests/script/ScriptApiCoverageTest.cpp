/*
 * Compares the bound script functions with a name list read from disk: each bound name has to be
 * listed, and a group marked as required has to be bound in full. The fixture test then looks up
 * the same names in a live interpreter, before and after CloseScriptApi.
 */
#include "script/ScriptApi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "FakeScriptHost.h"

namespace {

struct ApiGroup {
  std::string title;
  bool required = false;
  std::vector<std::string> names;
};

// tests/data/script/script-api-names.txt: "# group: <title>" lines, then names.
std::vector<ApiGroup> ReadApiNames() {
  std::ifstream in(std::string(ENGINE_TEST_DATA) + "/script/script-api-names.txt");
  std::vector<ApiGroup> groups;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("# group: ", 0) == 0) {
      // The prefix "# group: " is 9 characters long, so the title starts at 9; a "(required)" mark
      // stays part of it.
      groups.push_back({line.substr(9), line.find("(required)") != std::string::npos, {}});
    } else if (!line.empty() && line[0] != '#' && !groups.empty()) {
      groups.back().names.push_back(line);
    }
  }
  return groups;
}

std::set<std::string> BoundNames() {
  size_t count = 0;
  const ScriptBindingEntry* entries = GetScriptApi(&count);
  std::set<std::string> names;
  for (size_t i = 0; i < count; ++i) names.insert(entries[i].name);
  return names;
}

TEST(ScriptApiCoverage, BoundNamesBelongToTheApiAndRequiredGroupsAreComplete) {
  const std::vector<ApiGroup> groups = ReadApiNames();
  std::set<std::string> listed;
  for (const auto& group : groups) listed.insert(group.names.begin(), group.names.end());
  // A name listed twice counts once. A list that cannot be opened gives 0 names and ends the test
  // here.
  ASSERT_EQ(listed.size(), 231u);

  const std::set<std::string> bound = BoundNames();
  for (const auto& name : bound) EXPECT_TRUE(listed.count(name)) << name << " is bound but not in the API list";

  for (const auto& group : groups) {
    std::vector<std::string> missing;
    for (const auto& name : group.names) {
      if (!bound.count(name)) missing.push_back(name);
    }
    std::cout << group.title << ": " << group.names.size() - missing.size() << "/" << group.names.size()
              << " bound\n";
    if (group.required) {
      // front() is evaluated only when the check fails, so never on an empty vector.
      EXPECT_TRUE(missing.empty()) << group.title << " misses " << missing.front();
    }
  }
}

class ScriptApiRegistration : public ScriptManagerFixture, public ::testing::Test {};

TEST_F(ScriptApiRegistration, EveryBindingIsAGlobalUntilTheApiCloses) {
  const std::set<std::string> bound = BoundNames();
  for (const auto& name : bound) EXPECT_EQ(Eval("r = type(" + name + ")"), "'function'") << name;
  // A global that a script has replaced has to become nil on closing too.
  manager.DoString("tonumber = 1");
  CloseScriptApi(manager.GetState());
  for (const auto& name : bound) EXPECT_EQ(Eval("r = type(" + name + ")"), "'nil'") << name;
}

}  // namespace
