/*
 * Works out the frame rate from the clock and counts down the flips to skip.
 */
#include "core/FrameCounter.h"

#include "base/Processor.h"

double CFrameCounter::Measure() {
  const double now = GetClockTime();
  m_record.accumulated += now - m_record.last;
  const double frameTime = m_record.extra + m_record.accumulated;
  // A frame time of 0.02 s gives 50; zero or less gives 0 instead of a division by zero.
  m_framesPerSecond = frameTime > 0.0 ? static_cast<float>(1.0 / frameTime) : 0.0f;
  return now;
}

bool CFrameCounter::SkipFlip() {
  if (m_skippedFlips <= 0) return false;
  --m_skippedFlips;
  return true;
}
