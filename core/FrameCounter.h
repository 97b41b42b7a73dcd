#pragma once

#include <cstdint>

#include "core/Core.h"

// What the frame counts: the frames that went past the start gate, the
// frame-rate record of the debug overlay with the rate it gives, and the
// flips a script asked to skip.
class CFrameCounter {
 public:
  void CountFrame() { ++m_frameCount; }
  uint64_t GetFrameCount() const { return m_frameCount; }
  // Adds the time since the last restart to the record and gives the clock's
  // time now.
  double Measure();
  // The record starts over at `now`, once the overlay has drawn.
  void Restart(double now) { m_record = CCore::FrameRateRecord{now, 0.0, 0.0}; }
  CCore::FrameRateRecord& Record() { return m_record; }
  float GetFramesPerSecond() const { return m_framesPerSecond; }
  void SetSkippedFlips(int count) { m_skippedFlips = count; }
  int GetSkippedFlips() const { return m_skippedFlips; }
  // True, and one flip fewer to skip, while flips are to be skipped.
  bool SkipFlip();

 private:
  uint64_t m_frameCount = 0;
  CCore::FrameRateRecord m_record;
  float m_framesPerSecond = 0.0f;
  int m_skippedFlips = 0;
};
