#pragma once

#include "scene/Transition.h"

// A fade of the screen as it was at the start to black; its script hears
// ("Fader", "Black") once the screen is black.
class CFaderTransition : public CTransition {
 public:
  CFaderTransition() = default;

  bool Step() override;
  void SetParameters(std::span<const int> values) override;
  // The target is black (every pixel 0).
  void PrepareTarget() override;

  int GetScriptHandle() const { return m_scriptHandle; }

 private:
  int m_scriptHandle = -1;
};
