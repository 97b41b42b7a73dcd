/*
 * Checks that the names in the binding table are functions in the fixture's Lua state and nil
 * after CloseScriptApi.
 */
#include "script/ScriptApi.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FakeScriptHost.h"

namespace {

std::set<std::string> BoundNames() {
  size_t count = 0;
  const ScriptBindingEntry* entries = GetScriptApi(&count);
  std::set<std::string> names;
  for (size_t i = 0; i < count; ++i) names.insert(entries[i].name);
  return names;
}

class ScriptApiRegistration : public ScriptManagerFixture, public ::testing::Test {};

TEST_F(ScriptApiRegistration, EveryBindingIsAGlobalUntilTheApiCloses) {
  const std::set<std::string> bound = BoundNames();
  for (const auto& name : bound) EXPECT_EQ(Eval("r = type(" + name + ")"), "'function'") << name;
  // The name now holds a number, so closing has to clear whatever value it finds, not just the
  // functions that were registered.
  manager.DoString("tonumber = 1");
  CloseScriptApi(manager.GetState());
  for (const auto& name : bound) EXPECT_EQ(Eval("r = type(" + name + ")"), "'nil'") << name;
}

}  // namespace
