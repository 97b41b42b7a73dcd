/*
 * Builds the script manager over its host and carries data between the core and the scripts. Item
 * events go in through the manager, and the level state and the view come back out of named script
 * globals. Both readers fetch the globals anew at each call and cache nothing.
 */
#include "core/CoreScripts.h"

#include "core/CoreScriptHost.h"
#include "scene/ViewGlobals.h"
#include "script/ScriptManager.h"

namespace {

// There is no conversion: a global that holds the number 3 gives an empty string, not "3".
std::string GlobalText(CScriptManager& scripts, const char* name) {
  ScriptValue value;
  scripts.GetValueWithName(name, value);
  return value.type == ScriptValue::String ? value.text : std::string();
}

// A global of another type gives 0, which the caller cannot tell from a stored 0.
float GlobalNumber(CScriptManager& scripts, const char* name) {
  ScriptValue value;
  scripts.GetValueWithName(name, value);
  return value.type == ScriptValue::Number ? value.number : 0.0f;
}

}  // namespace

// The order of the fields matters: m_host is declared first, so it exists when the manager is made
// from it and is destroyed after the manager.
CCoreScripts::CCoreScripts()
    : m_host(std::make_shared<CCoreScriptHost>()), m_manager(std::make_unique<CScriptManager>(*m_host)) {}

// Defined here because the header only declares CScriptManager, and unique_ptr needs the complete
// type to delete it.
CCoreScripts::~CCoreScripts() = default;

void CCoreScripts::QueueItemEvent(int scriptHandle, const std::string& item, const char* event) {
  m_manager->AddEvent(scriptHandle, item.c_str(), event, nullptr, 0);
}

CCoreScripts::WarpState CCoreScripts::ReadWarpState() {
  WarpState state;
  state.levelFile = GlobalText(*m_manager, "CurLevelFile");
  state.level = GlobalText(*m_manager, "CurLevel");
  state.decor = GlobalText(*m_manager, "CurDecor");
  state.scene = GlobalText(*m_manager, "CurScene");
  return state;
}

CCoreScripts::Orientation CCoreScripts::ReadOrientation() {
  Orientation view;
  for (size_t i = 0; i < view.rotation.size(); ++i) view.rotation[i] = GlobalNumber(*m_manager, view_globals::kRotation[i]);
  for (size_t i = 0; i < view.translation.size(); ++i) {
    view.translation[i] = GlobalNumber(*m_manager, view_globals::kTranslation[i]);
  }
  view.fieldOfView = GlobalNumber(*m_manager, view_globals::kFieldOfView);
  return view;
}
