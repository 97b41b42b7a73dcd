#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "WidgetTestKit.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "scene/Interface.h"
#include "scene/InterfaceScriptApi.h"
#include "scene/ItemRegistry.h"
#include "scene/MsgBox.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "tests/scene/SpriteFixture.h"

namespace widgettest {

// The interface's script: every widget event and every Notify call is
// appended to the global LOG as "widget:event:item:text;" or "N<kind>;",
// every sound notification to HEARD as "sound;".
inline const char* const kRecordingScript = R"(
LOG = ""
IFACE = {}
function IFACE.Initialize()
  LOG = LOG .. "init;"
end
function IFACE.UnInitialize()
end
function IFACE.WidgetNotify(widget, event, item, text)
  LOG = LOG .. widget .. ":" .. event .. ":" .. item .. ":" .. text .. ";"
end
function IFACE.ActionNotify(item, event, data, value)
  LOG = LOG .. "action " .. item .. ":" .. event .. ";"
  return 1
end
function IFACE.SoundNotify(sound, looped, ended, channel)
  HEARD = (HEARD or "") .. sound .. ";"
end
)";

// An interface whose Notify calls join the script's record.
class RecordingInterface : public CInterface {
 public:
  using CInterface::CInterface;
  const char* Command(const std::string& name, const std::string& arguments) override {
    m_answer = name + ":" + arguments;
    return name == "Echo" ? m_answer.c_str() : nullptr;
  }
  void Notify(CWidget* widget, int kind, intptr_t value) override {
    m_scriptManager->DoString(("LOG = LOG .. 'N" + std::to_string(kind) + "'").c_str());
    if (kind == kWidgetDrop) m_scriptManager->DoString(("LOG = LOG .. '=" + DroppedName(value) + "'").c_str());
    m_scriptManager->DoString("LOG = LOG .. ';'");
    CInterface::Notify(widget, kind, value);
  }

 private:
  std::string m_answer;
  static std::string DroppedName(intptr_t value) {
    const auto* item = reinterpret_cast<const CItem*>(value);
    return item != nullptr ? item->GetName() : "null";
  }
};

// A widget that hears when its lent item comes back.
class LendingWidget : public CWidget {
 public:
  using CWidget::CWidget;
  void ItemGivenBack() override { ++givenBack; }
  int givenBack = 0;
};

// A plain core with its script manager and the sprite library, a 640x480
// interface created from the recording script, and the mouse driven frame
// by frame.
class InterfaceFixture : public ::testing::Test, public spritetest::SpriteEnvironment {
 protected:
  void SetUp() override {
    RegisterInterfaceScriptApi();
    core->GetScriptManager()->Create(nullptr);
    WriteScript("IFACE.SCP", kRecordingScript);
    iface = std::make_unique<RecordingInterface>(640, 480);
    ASSERT_TRUE(iface->Create("IFACE.SCP"));
    ASSERT_TRUE(iface->PostCreate("IFACE.SCP"));
    MousePosition = CPoint{0, 0};
    TakeLog();
  }
  void TearDown() override {
    iface.reset();
    CMsgBox::Destroy();
    CItemRegistry::Clear();
  }

  void WriteScript(const std::string& name, const std::string& text) {
    PutFile(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  // One frame: the mouse at (x, y) in screen fractions, the buttons as given.
  void Frame(float x, float y, bool left = false, bool right = false) {
    MousePosition = CPoint{int(x * 640), int(y * 480)};
    // As the game's input latch does: the previous flags are last frame's
    // buttons, whatever an item that used a click did to the current ones.
    core->m_previousLeftButton = std::exchange(rawLeft, left);
    core->m_previousRightButton = std::exchange(rawRight, right);
    core->m_leftButton = left;
    core->m_rightButton = right;
    time += 20;
    iface->Update(time);
  }
  void Click(float x, float y) {
    Frame(x, y, true);
    Frame(x, y, false);
  }
  // What the script and Notify heard since the last call.
  std::string TakeLog() {
    ScriptValue value;
    core->GetScriptManager()->GetValueWithName("LOG", value);
    core->GetScriptManager()->DoString("LOG = ''");
    return value.text;
  }
  // Runs Lua text and answers the global `r` as text ("nil" for nil).
  std::string Eval(const std::string& code) {
    core->GetScriptManager()->DoString(("r = nil " + code).c_str());
    ScriptValue value;
    core->GetScriptManager()->GetValueWithName("r", value);
    if (value.type == ScriptValue::Number) return std::to_string(int(value.number));
    return value.type == ScriptValue::String ? "'" + value.text + "'" : "nil";
  }
  CWidget* AddWidget(const std::string& name, float x, float y, float w, float h, const char* itemName = nullptr) {
    auto* widget = new LendingWidget(name, x, y, w, h, 0, CWidget::kNoText, false, false);
    if (itemName != nullptr) widget->SetItem(new TestItem(itemName, w / 2, h / 2));
    iface->GetRoot()->AddChild(widget);
    return widget;
  }

  std::unique_ptr<RecordingInterface> iface;
  int time = 1000;
  bool rawLeft = false;
  bool rawRight = false;
};

}  // namespace widgettest
