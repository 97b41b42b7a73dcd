#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/system/Threads.h"

namespace plat {
class CAudioDevice;
class CAudioBuffer;
}  // namespace plat

// What paces a movie: its sound output, which asks for the next frame's
// sound each time one of its buffers has been heard, or, for a movie without
// sound, a periodic timer. The player takes the real ones unless a test puts
// its own in.

// A queue of equal 16-bit PCM buffers played in order, as the player fills
// them: buffer i of n is written again only after `done` told it was heard.
class IYvmSoundOut {
 public:
  virtual ~IYvmSoundOut() = default;
  // `done` may be called on any thread, never after Reset or Close returned.
  virtual bool Open(int rate, bool stereo, int bufferBytes, int bufferCount, std::function<void()> done) = 0;
  virtual bool Write(int index, const void* data) = 0;
  // Stops playing; every buffer is forgotten.
  virtual void Reset() = 0;
  virtual void Pause() = 0;
  virtual void Restart() = 0;
  // Left volume in the low 16 bits, right in the high 16 bits, 0xFFFF = full.
  virtual void SetVolume(uint32_t leftRight) = 0;
  // Speed in 16.16 fixed point, 0x10000 = normal.
  virtual void SetPlaybackRate(uint32_t speed) = 0;
  virtual void Close() = 0;
};

class IYvmFrameTimer {
 public:
  virtual ~IYvmFrameTimer() = default;
  // A periodic call of `tick`; 0 when no timer could be made.
  virtual uint32_t Start(uint32_t periodMilliseconds, std::function<void()> tick) = 0;
  // No tick starts after this returns, and a tick in progress has ended.
  virtual void Stop(uint32_t id) = 0;
};

// The sound output of the player over the engine's audio device: one looping
// device buffer holding all the queue's buffers, and a watcher that reports
// each one the play cursor has left behind (and silences it, so that a late
// refill is heard as a gap instead of old sound).
class CYvmDeviceSoundOut : public IYvmSoundOut {
 public:
  explicit CYvmDeviceSoundOut(plat::CAudioDevice* device) : m_device(device) {}
  ~CYvmDeviceSoundOut() override { Close(); }

  bool Open(int rate, bool stereo, int bufferBytes, int bufferCount, std::function<void()> done) override;
  bool Write(int index, const void* data) override;
  void Reset() override;
  void Pause() override;
  void Restart() override;
  void SetVolume(uint32_t leftRight) override;
  void SetPlaybackRate(uint32_t speed) override;
  void Close() override;

 private:
  void Watch();

  std::mutex m_lock;  // the watcher against the owner's calls
  plat::CAudioDevice* m_device;
  std::shared_ptr<plat::CAudioBuffer> m_buffer;
  std::function<void()> m_done;
  std::vector<uint8_t> m_silence;
  int m_bufferBytes = 0, m_bufferCount = 0;
  int m_nextDone = 0;  // the buffer whose end the cursor passes next
  uint32_t m_rate = 0;
  bool m_playing = false;
  plat::CPeriodicTimer m_watcher;
};

// The multimedia timer.
class CYvmSystemTimer : public IYvmFrameTimer {
 public:
  uint32_t Start(uint32_t periodMilliseconds, std::function<void()> tick) override;
  void Stop(uint32_t id) override;
};

// The audio device movies play their sound on; without one a movie plays
// silently, paced by the timer.
void SetMovieAudioDevice(plat::CAudioDevice* device);
plat::CAudioDevice* MovieAudioDevice();
