#pragma once

// The game's clock: seconds of the processor clock that stand still while
// the application is inactive, and game time that also stands still while
// the engine menu is shown.
class CGameClock {
 public:
  // Game time in milliseconds; while the menu is shown, the time it was
  // shown at. Stored for GetGameTimeMs.
  int ComputeGameTime(bool menuShown);
  int GetGameTimeMs() const { return m_gameTimeMs; }
  // The running clock in milliseconds, without the menu's pauses taken out.
  int ComputeMenuTime() const;
  void MenuShown();
  void MenuHidden();
  // Deactivation saves the running clock for every core; activation
  // continues it from there.
  void Activate();
  void Deactivate();

 private:
  // Seconds of the clock that stops while the application is inactive.
  double RunningTime() const;

  // The running time when the application was last deactivated.
  static inline double s_savedTime = 0.0;
  double m_activationClock = 0.0;
  double m_timeAtActivation = 0.0;
  // The running time when the menu was shown, and the time the menu was
  // shown in all.
  double m_menuShownAt = 0.0;
  double m_menuTime = 0.0;
  int m_gameTimeMs = 0;
};
