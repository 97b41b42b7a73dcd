/*
 * Tests the life of a script object: its defaults, what Create copies from the core, and how End
 * lets go of the script. An object can be created without a script, in which case its handle stays
 * at -1, or with one, which the core's script manager loads under a new handle. Loading needs the
 * data folder set and the script manager created first.
 */
#include "script/ScriptObject.h"

#include <gtest/gtest.h>

#include "CoreFakes.h"
#include "script/ScriptManager.h"

namespace coretest {
namespace {

using ScriptObjectTest = CoreTest;

TEST_F(ScriptObjectTest, StartsWithoutScriptAtDefaultPriorityAndScreen) {
  FakeModule object("m");
  EXPECT_EQ(object.GetScriptHandle(), -1);
  EXPECT_FLOAT_EQ(object.GetPriority(), 100.0f);
  EXPECT_EQ(object.GetScreenWidth(), 640);
  EXPECT_EQ(object.GetScreenHeight(), 480);
  // The qualified call runs the base class's own Init, whatever the fake overrides.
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

  // The size was copied at creation, so reading new options changes the core and not the object.
  WriteConfig("[OPTION]\nbScreenResolution=0\n");
  Core().ReadDisplayOptions();
  EXPECT_EQ(object.GetScreenWidth(), 1280) << "a later display change does not reach it";

  object.RequestEnd();
  object.End();
  // End also withdraws the pending end request.
  EXPECT_FALSE(object.IsEndRequested());
  object.End();  // twice is harmless
  EXPECT_EQ(object.GetScriptHandle(), -1);
}

TEST_F(ScriptObjectTest, CreateLoadsTheScriptUnderANewHandleAndEndUnloadsIt) {
  // Development mode reads loose scripts under the file manager's data folder.
  WriteConfig("[OPTION]\nDEVMODE=1\n");
  MakeCore().GetFileManager().SetDataDir((m_folder.string() + "/").c_str());
  std::filesystem::create_directories(m_folder / "CMN" / "CMN" / "scp");
  // The file manager looks under CMN/CMN in the data folder, so the name scp\Journal.scp leads to
  // this file.
  std::ofstream(m_folder / "CMN" / "CMN" / "scp" / "Journal.scp")
      << "JOURNAL = {}\nfunction JOURNAL.UnInitialize() end\n";
  ASSERT_TRUE(Core().GetScriptManager()->Create(nullptr));

  FakeModule first("first"), second("second");
  ASSERT_TRUE(first.Create("Journal", "scp\\Journal.scp", 100.0f));
  ASSERT_TRUE(second.Create("Journal", "scp\\Journal.scp", 100.0f));
  EXPECT_NE(first.GetScriptHandle(), -1);
  // The same name and file are loaded twice under separate handles: a handle stands for one
  // object's copy, not for the file.
  EXPECT_NE(first.GetScriptHandle(), second.GetScriptHandle());
  EXPECT_EQ(first.GetScriptManager(), Core().GetScriptManager());
  EXPECT_NE(Core().GetScriptManager()->GetScript(first.GetScriptHandle()), nullptr);

  const int handle = first.GetScriptHandle();
  first.End();
  EXPECT_EQ(Core().GetScriptManager()->GetScript(handle), nullptr);
  // A handle other than -1 therefore does not prove that a script is loaded; after End the manager
  // no longer knows it.
  EXPECT_EQ(first.GetScriptHandle(), handle) << "the handle keeps its value";
  EXPECT_EQ(first.GetScriptManager(), nullptr);

  FakeModule missing("missing");
  EXPECT_FALSE(missing.Create("Gone", "scp\\Gone.scp", 100.0f));
  // A failed load shows in the result of Create, not in the handle.
  EXPECT_NE(missing.GetScriptHandle(), -1) << "the handle stays set";
}

}  // namespace
}  // namespace coretest
