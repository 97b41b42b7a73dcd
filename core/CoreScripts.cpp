// The core's side of the script layer: its script manager, item events,
// script initialisation and the level state kept in the script globals.
#include <memory>

#include "core/Core.h"
#include "core/CoreScriptHost.h"
#include "script/ScriptManager.h"

void CCore::MakeScriptManager() {
  m_scriptHost = std::make_shared<CCoreScriptHost>();
  m_scriptManager = std::make_unique<CScriptManager>(*m_scriptHost);
}

void CCore::QueueItemEvent(int scriptHandle, const std::string& item, const char* event) {
  m_scriptManager->AddEvent(scriptHandle, item.c_str(), event, nullptr, 0);
}

void CCore::InitializeScript(int scriptHandle) { m_scriptManager->InitializeScript(scriptHandle); }

namespace {

std::string GlobalText(CScriptManager& scripts, const char* name) {
  ScriptValue value;
  scripts.GetValueWithName(name, value);
  return value.type == ScriptValue::String ? value.text : std::string();
}

float GlobalNumber(CScriptManager& scripts, const char* name) {
  ScriptValue value;
  scripts.GetValueWithName(name, value);
  return value.type == ScriptValue::Number ? value.number : 0.0f;
}

}  // namespace

// The engine side of the script function RestaureWarpState: the level state
// that SaveWarpState left in the script globals is loaded and selected again.
void CCore::RestoreWarpState() {
  CScriptManager& scripts = *m_scriptManager;
  QueueLoadLevel(GlobalText(scripts, "CurLevelFile"));
  QueueSetStateLevel(GlobalText(scripts, "CurLevel"), GlobalText(scripts, "CurDecor"),
                     GlobalText(scripts, "CurScene"), "");
}

// The engine side of the script function RestaureOrientation.
void CCore::RestoreOrientation() {
  CScriptManager& scripts = *m_scriptManager;
  const std::array<float, 4> rotation = {
      GlobalNumber(scripts, "CurViewQuaternion0"), GlobalNumber(scripts, "CurViewQuaternion1"),
      GlobalNumber(scripts, "CurViewQuaternion2"), GlobalNumber(scripts, "CurViewQuaternion3")};
  const std::array<float, 3> translation = {GlobalNumber(scripts, "CurViewTranslation0"),
                                            GlobalNumber(scripts, "CurViewTranslation1"),
                                            GlobalNumber(scripts, "CurViewTranslation2")};
  SetPendingView(rotation, translation, GlobalNumber(scripts, "CurViewFOV"));
}
