#include "scene/FaderTransition.h"

#include "core/Core.h"
#include "script/ScriptManager.h"

// The cross-fade of the base class towards a black target. Every step that
// finds the screen black tells the script, so a step that falls exactly on
// the end and the one after it both do.
bool CFaderTransition::Step() {
  const bool done = CTransition::Step();
  if (!m_running || m_progress < 1.0f || m_scriptHandle == -1) return done;
  if (CScriptManager* scripts = GetCore()->GetScriptManager()) {
    scripts->AddEvent(m_scriptHandle, "Fader", "Black", nullptr, 0);
  }
  return done;
}

void CFaderTransition::SetParameters(std::span<const int> values) {
  CTransition::SetParameters(values);
  if (values.size() > 1) m_scriptHandle = values[1];
}

void CFaderTransition::PrepareTarget() {
  if (!m_target.IsCreated()) return;
  const unsigned black = 0;
  Clear(m_target, &black);
}
