// The core's side of the script layer: its script manager, item events,
// script initialisation and the level state kept in the script globals.
#include <memory>

#include "core/Core.h"
#include "core/CoreScriptHost.h"
#include "scene/ViewGlobals.h"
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
  std::array<float, 4> rotation{};
  for (size_t i = 0; i < rotation.size(); ++i) rotation[i] = GlobalNumber(scripts, view_globals::kRotation[i]);
  std::array<float, 3> translation{};
  for (size_t i = 0; i < translation.size(); ++i) {
    translation[i] = GlobalNumber(scripts, view_globals::kTranslation[i]);
  }
  SetPendingView(rotation, translation, GlobalNumber(scripts, view_globals::kFieldOfView));
}
