#pragma once

#include <thread>

#include "platform/audio/AudioDevice.h"
#include "platform/system/Threads.h"

namespace plat {

// Mixes into memory: pumped frame by frame by tests, or by a thread in real time.
class CNullAudioDevice : public CAudioDevice {
 public:
  CNullAudioDevice();
  ~CNullAudioDevice() override;

  // Mixes `frames` output frames; with capture on they are kept.
  void Pump(uint32_t frames);
  void SetCapture(bool capture) { m_capture = capture; }
  // The stereo samples mixed since the last call.
  std::vector<int16_t> TakeOutput();

  // A thread pumps one block every block's duration.
  void StartRealTime(uint32_t blockFrames = 256);
  void StopRealTime();

 private:
  std::vector<int16_t> m_block;
  std::vector<int16_t> m_output;
  bool m_capture = false;
  CPeriodicTimer m_clock;
};

}  // namespace plat
