#include "core/ScriptObject.h"

#include <gtest/gtest.h>

#include "CoreFakes.h"

namespace coretest {
namespace {

using ScriptObjectTest = CoreTest;

TEST_F(ScriptObjectTest, StartsWithoutScriptAtDefaultPriorityAndScreen) {
  FakeModule object("m");
  EXPECT_EQ(object.GetScriptHandle(), -1);
  EXPECT_FLOAT_EQ(object.GetPriority(), 100.0f);
  EXPECT_EQ(object.GetScreenWidth(), 640);
  EXPECT_EQ(object.GetScreenHeight(), 480);
  EXPECT_FALSE(object.CScriptObject::Init());
}

TEST_F(ScriptObjectTest, CreateWithoutScriptTakesTheCoreScreenOnce) {
  WriteConfig("[OPTION]\nbScreenResolution=3\n");
  MakeCore().ReadDisplayOptions();
  FakeModule object("m");
  ASSERT_TRUE(object.Create("Journal", nullptr, 50.0f));
  EXPECT_EQ(object.GetName(), "Journal");
  EXPECT_EQ(object.GetScriptHandle(), -1);
  EXPECT_FLOAT_EQ(object.GetPriority(), 50.0f);
  EXPECT_EQ(object.GetScreenWidth(), 1280);

  WriteConfig("[OPTION]\nbScreenResolution=0\n");
  Core().ReadDisplayOptions();
  EXPECT_EQ(object.GetScreenWidth(), 1280) << "a later display change does not reach it";

  object.RequestEnd();
  object.End();
  EXPECT_FALSE(object.IsEndRequested());
  object.End();  // twice is harmless
  EXPECT_EQ(object.GetScriptHandle(), -1);
}

}  // namespace
}  // namespace coretest
