/*
 * Gives an object its script: Create takes a fresh handle and has the script manager load the file
 * under it, while End destroys that script and forgets the manager, so a second End has nothing to
 * unload.
 */
#include "script/ScriptObject.h"

#include "core/Core.h"
#include "script/ScriptManager.h"

CScriptObject::~CScriptObject() { CScriptObject::End(); }

bool CScriptObject::Create(const char* name, const char* scriptFile, float priority) {
  // A null file keeps the name already stored, so a later Create can load the same script again.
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

bool CScriptObject::LoadScript() {
  m_scriptHandle = NewScriptHandle();
  return m_scriptManager != nullptr &&
         m_scriptManager->CreateScript(this, m_scriptHandle, m_scriptFile.c_str());
}

void CScriptObject::UnloadScript() { m_scriptManager->DestroyScript(m_scriptHandle); }
