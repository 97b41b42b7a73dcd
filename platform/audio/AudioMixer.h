#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/Audio3D.h"
#include "platform/audio/AudioFormat.h"

namespace plat {

// One buffer's playing state, owned by its CAudioBuffer and read by the
// mixer under the mixer's lock.
struct AudioVoice {
  std::shared_ptr<std::vector<uint8_t>> samples;  // shared by duplicates
  AudioFormat format;
  uint32_t frames = 0;
  bool playing = false;
  bool looping = false;
  uint64_t position = 0;  // frames, 32.32 fixed point
  uint32_t frequency = 0;  // 0: the format's own rate
  int32_t volume = 0;
  int32_t pan = 0;
  bool is3D = false;
  bool muteAtMaxDistance = false;
  Audio3DBufferParams params3D;
  // Output gains: left from left (or mono), left from right, right from left, right from right.
  float gains[4] = {1, 0, 0, 1};

  uint32_t Rate() const { return frequency ? frequency : format.rate; }
};

// Resamples (linear), applies each voice's gains, sums and clamps every
// playing voice into 16-bit stereo at the output rate. All voice state is
// changed under Lock(); the backends call Mix from their audio thread.
class CAudioMixer {
 public:
  CAudioMixer();

  std::mutex& Lock() { return m_lock; }

  void Add(AudioVoice* voice);
  void Remove(AudioVoice* voice);

  // Callers hold Lock() for these.
  uint32_t OutputRate() const { return m_outputRate; }
  void SetOutputRate(uint32_t rate) { m_outputRate = rate; }
  const AudioListenerParams& Listener() const { return m_listener; }
  void SetListener(const AudioListenerParams& listener);
  void SetMasterGain(float gain);
  void UpdateGains(AudioVoice& voice) const;
  // Output frames of the latest Mix: how far a voice may move before the next one.
  uint32_t BlockFrames() const { return m_blockFrames; }

  // Takes the lock; writes `frames` stereo frames.
  void Mix(int16_t* out, uint32_t frames);

 private:
  std::mutex m_lock;
  std::vector<AudioVoice*> m_voices;
  std::vector<float> m_sum;
  uint32_t m_outputRate = 22050;
  uint32_t m_blockFrames = 256;
  float m_masterGain = 1.0f;
  AudioListenerParams m_listener;
};

}  // namespace plat
