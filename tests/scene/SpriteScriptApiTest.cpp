// The script functions of cursors, the mouse and sprite-item animation,
// called from Lua as the game's scripts call them.
#include "scene/SpriteScriptApi.h"

#include <gtest/gtest.h>

#include <string>

#include "display/InputDispatch.h"
#include "scene/SprItem.h"
#include "script/ScriptManager.h"
#include "tests/scene/SpriteFixture.h"

namespace spritetest {
namespace {

class SpriteScriptApi : public SpriteFixture {
 protected:
  void SetUp() override {
    std::vector<plat::SpriteFrame> frames;
    for (int i = 0; i < 4; ++i) frames.push_back({Block(4, 3), 0, 0});
    PutSprite("Spr\\Four.spr", frames);
    PutSprite("Spr\\Other.spr", {{Block(2, 2), 0, 0}});
    RegisterSpriteScriptApi();
    scripts = core->GetScriptManager();
    ASSERT_TRUE(scripts->Create(nullptr));
    core->AllocTabCursor();
  }
  // Runs before the fixture's destructor clears the core instance, so the scripts close while the
  // core is still in place.
  void TearDown() override { scripts->Close(); }

  // The value of a Lua expression, as a number (-999 for anything else).
  double Eval(const std::string& expression) {
    // The value travels through the Lua global "result". If the chunk fails, the global keeps its
    // earlier value, so the check on DoString is what reveals the failure. Booleans and nil come
    // back as -999, which is why callers turn them into numbers with "and 1 or 0".
    EXPECT_EQ(scripts->DoString(("result = " + expression).c_str()), 0) << expression;
    ScriptValue value;
    scripts->GetValueWithName("result", value);
    return value.type == ScriptValue::Number ? value.number : -999.0;
  }

  CScriptManager* scripts = nullptr;
};

TEST_F(SpriteScriptApi, CursorsAndTheMouse) {
  // The backslash is escaped twice, once for C++ and once for Lua, so the engine receives a single
  // one.
  EXPECT_EQ(Eval("SetCursor(8, \"Spr\\\\Four.spr\")"), 0);
  ASSERT_NE(core->GetCurCursor(), nullptr);
  EXPECT_EQ(core->GetCurCursor()->GetName(), "Spr\\Four.spr");
  EXPECT_EQ(Eval("SetCursor(16, \"Spr\\\\Four.spr\")"), -1) << "no slot 16";
  EXPECT_EQ(Eval("SetCursor(3, \"Spr\\\\Missing.spr\")"), -1);
  EXPECT_EQ(Eval("ChangeCursor(3)"), -1) << "no current interface";

  EXPECT_EQ(Eval("SetMousePos(12, 34)"), 0);
  EXPECT_EQ(MousePosition.x, 12);
  EXPECT_EQ(MousePosition.y, 34);
  EXPECT_EQ(Eval("CenterMouse()"), 0);
  // Half of the 640 x 480 screen the core defaults to.
  EXPECT_EQ(MousePosition.x, 320);
  EXPECT_EQ(MousePosition.y, 240);
  EXPECT_EQ(Eval("ShowCursor(0)"), 0);
  EXPECT_TRUE(core->GetCursorState().IsHidden());
  EXPECT_EQ(Eval("ShowCursor(2)"), 0);
  EXPECT_TRUE(core->GetCursorState().IsVisible());
}

TEST_F(SpriteScriptApi, SpriteItemsAnimateAsScriptsAsk) {
  EXPECT_EQ(Eval("GetAnimPos(\"spin\")"), -1) << "no such item yet";
  scripts->DoString("spin = CreateSprItem(\"spin\", \"Spr\\\\Four.spr\", 100, 0.25, 0.5, 0)");
  // The second call names another file and period, yet must yield the very same item. The item
  // count and the 4-pixel width below confirm that neither a second item nor the 2-pixel sprite
  // came of it.
  EXPECT_EQ(Eval("(CreateSprItem(\"spin\", \"Spr\\\\Other.spr\", 0, 0, 0, 0) == spin) and 1 or 0"), 1)
      << "an existing item is returned as it is";
  EXPECT_EQ(core->GetItemCount(), 1u);
  // Found in capitals although created in lower case: the lookup ignores case.
  auto* item = dynamic_cast<CSprItem*>(core->FindItem("SPIN"));
  ASSERT_NE(item, nullptr);
  EXPECT_FLOAT_EQ(item->GetWidth(), 4.0f / 640) << "640 x 480 without an interface";
  EXPECT_TRUE(item->IsAnimating());

  EXPECT_EQ(Eval("GetAnimNbFrames(\"spin\")"), 4);
  EXPECT_EQ(Eval("AnimPos(\"spin\", 2)"), 0);
  EXPECT_EQ(Eval("GetAnimPos(\"spin\")"), 2);
  // An out-of-range frame still returns 0, so a script cannot detect it from the result; -1 is
  // what an unknown item name gives, as in the loop below.
  EXPECT_EQ(Eval("AnimPos(\"spin\", 4)"), 0) << "a frame past the last changes nothing";
  EXPECT_EQ(Eval("GetAnimPos(\"spin\")"), 2);
  EXPECT_EQ(Eval("AnimSprite(\"spin\", 0)"), 0);
  EXPECT_FALSE(item->IsAnimating());
  EXPECT_EQ(Eval("AnimSprite(\"spin\", 1)"), 0);
  EXPECT_TRUE(item->IsAnimating());
  for (const char* call : {"AnimSprite(\"none\", 1)", "AnimPos(\"none\", 0)", "GetAnimNbFrames(\"none\")",
                           "SetNotifyZone(\"zone\", 1)"}) {
    EXPECT_EQ(Eval(call), -1) << call;
  }
  // Scripts see a failed creation as nil, not as -1.
  EXPECT_EQ(Eval("CreateSprItem(\"bad\", \"Spr\\\\Missing.spr\", 0, 0, 0, 0) == nil and 1 or 0"), 1);
  EXPECT_EQ(core->GetItemCount(), 1u) << "a failed item is not kept";
}

TEST_F(SpriteScriptApi, CharacterAndThreeDItemFunctionsDoNothing) {
  // One chunk holds every call, so a single unregistered name would raise a Lua error and make
  // DoString return non-zero.
  const char* calls =
      "MoveCharacter(\"a\", \"b\") Set3DPosition(\"a\", \"b\", 1) GotoWaypoint(\"a\", \"b\", \"c\", \"d\")"
      " GotoClic3D(\"a\", \"b\", \"c\") TriggerSwitchView(\"a\") PlayAnim3DItem(\"a\", \"b\", 2)"
      " PlayEvent3DItem(\"a\", \"b\") StopAnim3DItem(\"a\") PauseAnim3DItem(\"a\", 1) SetAnim3DItemSpeed(\"a\", 3)"
      " result = 1";
  EXPECT_EQ(scripts->DoString(calls), 0);
  // A function that returns no value compares equal to nil in Lua, so this holds whether it
  // returns nil or nothing.
  EXPECT_EQ(Eval("MoveCharacter(\"a\", \"b\") == nil and 1 or 0"), 1);
}

}  // namespace
}  // namespace spritetest
