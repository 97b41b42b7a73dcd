/*
 * Plays a movie's sound as a queue of equal blocks inside one looping device buffer, and tells the
 * owner as each block has been heard. Open makes the buffer and starts a periodic watcher, and the
 * first Write starts playback. From then on Watch compares the play cursor with m_nextDone and
 * calls the owner back, who refills the blocks through Write.
 */
#include "video/YvmPacing.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio/AudioDevice.h"
#include "platform/system/MultimediaTimer.h"

namespace {

// Borrowed, never freed here. A sound output keeps the pointer it was built with, so a later
// change does not reach it.
std::atomic<plat::CAudioDevice*> g_movieAudioDevice{nullptr};

// Often enough that a buffer of one frame period (40 to 70 ms) is refilled
// long before the cursor comes back to it.
constexpr uint32_t kWatchPeriodMs = 5;

}  // namespace

void SetMovieAudioDevice(plat::CAudioDevice* device) { g_movieAudioDevice = device; }
plat::CAudioDevice* MovieAudioDevice() { return g_movieAudioDevice; }

bool CYvmDeviceSoundOut::Open(int rate, bool stereo, int bufferBytes, int bufferCount, std::function<void()> done) {
  Close();
  if (!m_device || bufferBytes <= 0 || bufferCount <= 0) return false;
  plat::AudioFormat format;
  format.rate = static_cast<uint32_t>(rate);
  format.bits = 16;
  format.channels = stereo ? 2 : 1;
  // Each block must hold whole sample frames (4 bytes for 16-bit stereo), or blocks would start in
  // the middle of a sample.
  if (!format.IsValid() || bufferBytes % int(format.BlockAlign()) != 0) return false;
  auto buffer = m_device->CreateBuffer(format, uint32_t(bufferBytes) * uint32_t(bufferCount), 0);
  if (!buffer) return false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_buffer = std::move(buffer);
    m_done = std::move(done);
    m_silence.assign(size_t(bufferBytes), 0);
    m_bufferBytes = bufferBytes;
    m_bufferCount = bufferCount;
    m_nextDone = 0;
    m_rate = format.rate;
    m_playing = false;
  }
  return m_watcher.Start(kWatchPeriodMs, [this] { Watch(); });
}

bool CYvmDeviceSoundOut::Write(int index, const void* data) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_buffer || index < 0 || index >= m_bufferCount) return false;
  if (!m_buffer->Write(uint32_t(index * m_bufferBytes), data, uint32_t(m_bufferBytes))) return false;
  if (!m_playing) {
    m_buffer->Play(true);
    m_playing = true;
  }
  return true;
}

void CYvmDeviceSoundOut::Watch() {
  std::function<void()> done;
  int finished = 0;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_buffer || !m_playing) return;
    uint32_t play = 0, write = 0;
    m_buffer->GetCurrentPosition(&play, &write);
    // With blocks of 4000 bytes a cursor at 9000 is in block 2. The minimum keeps a cursor at the
    // very end of the buffer on the last block.
    const int playing = std::min(int(play / uint32_t(m_bufferBytes)), m_bufferCount - 1);
    // Goes round the ring: with 4 blocks, m_nextDone 3 and the cursor in block 1, blocks 3 and 0
    // are finished.
    while (m_nextDone != playing) {
      m_buffer->Write(uint32_t(m_nextDone * m_bufferBytes), m_silence.data(), uint32_t(m_bufferBytes));
      m_nextDone = (m_nextDone + 1) % m_bufferCount;
      ++finished;
    }
    // Copied under the lock, since Close may clear m_done while the calls below run.
    done = m_done;
  }
  // Outside the lock: the owner answers by writing the next buffer.
  for (int i = 0; i < finished && done; ++i) done();
}

void CYvmDeviceSoundOut::Reset() {
  // Stopped before taking the lock: Watch needs m_lock too, so waiting here for a running tick
  // while holding it would deadlock.
  m_watcher.Stop();
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_buffer) {
    m_buffer->Stop();
    m_buffer->SetCurrentPosition(0);
  }
  m_nextDone = 0;
  m_playing = false;
}

void CYvmDeviceSoundOut::Pause() {
  std::lock_guard<std::mutex> guard(m_lock);
  // m_playing stays true, so a Write during the pause does not start the sound and Restart knows
  // there is something to resume.
  if (m_buffer && m_playing) m_buffer->Stop();
}

void CYvmDeviceSoundOut::Restart() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_buffer && m_playing) m_buffer->Play(true);
}

void CYvmDeviceSoundOut::SetVolume(uint32_t leftRight) {
  // The louder side sets the level: the player always gives both the same.
  const uint32_t level = std::max(leftRight & 0xFFFF, leftRight >> 16);
  // Full volume gives 0 and 0x8000, about half, gives -602, in hundredths of a decibel. Zero is
  // handled apart because its logarithm is minus infinity.
  const double gain = level / 65535.0;
  const int32_t attenuation =
      gain <= 0.0 ? plat::kAudioSilence : std::max<int32_t>(plat::kAudioSilence, int32_t(std::lround(2000.0 * std::log10(gain))));
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_buffer) m_buffer->SetVolume(attenuation);
}

void CYvmDeviceSoundOut::SetPlaybackRate(uint32_t speed) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Taken from the opening rate, so repeated calls do not add up: 44100 at 0x18000 gives 66150.
  // That product already needs more than 32 bits.
  if (m_buffer) m_buffer->SetFrequency(uint32_t((uint64_t(m_rate) * speed) >> 16));
}

void CYvmDeviceSoundOut::Close() {
  Reset();
  std::lock_guard<std::mutex> guard(m_lock);
  m_buffer.reset();
  m_done = nullptr;
  m_bufferBytes = m_bufferCount = 0;
}

// The id is not kept here, so the caller must hold it for Stop.
uint32_t CYvmSystemTimer::Start(uint32_t periodMilliseconds, std::function<void()> tick) {
  return plat::TimerSetEvent(periodMilliseconds, std::move(tick));
}

void CYvmSystemTimer::Stop(uint32_t id) { plat::TimerKillEvent(id); }
