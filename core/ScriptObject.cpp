#include "core/ScriptObject.h"

#include "core/CoreObject.h"

CScriptObject::~CScriptObject() { CScriptObject::End(); }

bool CScriptObject::Create(const char* name, const char* scriptFile, float priority) {
  if (scriptFile != nullptr) m_scriptFile = scriptFile;
  m_name = name != nullptr ? name : "";
  m_priority = priority;
  const CCore* core = GetCore();
  m_screenWidth = core->GetScreenWidth();
  m_screenHeight = core->GetScreenHeight();
  m_scriptManager = core->GetScriptManager();
  if (m_scriptFile.empty()) {
    m_scriptHandle = -1;
    return true;
  }
  return LoadScript();
}

void CScriptObject::End() {
  if (m_scriptManager != nullptr && m_scriptHandle != -1) {
    UnloadScript();
    m_scriptManager = nullptr;
  }
  m_endRequested = false;
}

// Takes a new handle and loads the script under it for this object.
// Waits for the script manager: until it lands no script can be loaded.
bool CScriptObject::LoadScript() { return false; }

// Waits for the script manager.
void CScriptObject::UnloadScript() {}
