#pragma once

#include <cstdint>

// The pause of the workshop's row before the objects go home: 3 s after it
// started, or a click, whichever comes first. Times are the clock's
// milliseconds and may wrap.
class CWorkshopWait {
 public:
  static constexpr uint32_t kOff = UINT32_MAX;
  static constexpr uint32_t kWaitMs = 3000;

  void Start(uint32_t now) { m_start = now; }
  bool IsStarted() const { return m_start != kOff; }
  // True once the wait is over (the wait is then off again).
  bool IsOver(uint32_t now, bool leftButtonDown) {
    if (now - m_start <= kWaitMs && !leftButtonDown) return false;
    m_start = kOff;
    return true;
  }

 private:
  uint32_t m_start = kOff;
};
