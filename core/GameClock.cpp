/*
 * Keeps game time that leaves out the spans spent deactivated or in the menu. Deactivate saves the
 * running time and Activate goes on from it; MenuShown must come before MenuHidden, which adds the
 * span between them to the menu time.
 */
#include "core/GameClock.h"

#include <cstdint>

#include "base/Processor.h"

double CGameClock::RunningTime() const { return GetClockTime() - m_activationClock + m_timeAtActivation; }

int CGameClock::ComputeGameTime(bool menuShown) {
  // While the menu is shown the time stands still. Shown at 10 s and hidden at 14 s, a running
  // time of 20 s gives 16000 ms.
  const double seconds = (menuShown ? m_menuShownAt : RunningTime()) - m_menuTime;
  m_gameTimeMs = static_cast<int32_t>(static_cast<int64_t>(seconds * 1000.0));
  return m_gameTimeMs;
}

int CGameClock::ComputeMenuTime() const { return static_cast<int32_t>(static_cast<int64_t>(RunningTime() * 1000.0)); }

void CGameClock::MenuShown() { m_menuShownAt = RunningTime(); }

void CGameClock::MenuHidden() { m_menuTime += RunningTime() - m_menuShownAt; }

void CGameClock::Activate() {
  m_timeAtActivation = s_savedTime;
  m_activationClock = GetClockTime();
}

void CGameClock::Deactivate() { s_savedTime = RunningTime(); }
