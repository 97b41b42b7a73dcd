#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace plat {

constexpr uint32_t kAudioStatusPlaying = 0x1;
constexpr uint32_t kAudioStatusLooping = 0x4;

// Creation flags of a buffer.
constexpr uint32_t kAudioBuffer3D = 0x1;
constexpr uint32_t kAudioBufferMuteAtMaxDistance = 0x2;

// A secondary buffer: PCM samples played into the device's mix with their
// own cursor, volume, pan, frequency and, for 3D buffers, place. Duplicates
// share the samples and keep everything else to themselves. Every
// operation is safe against the mixer's thread.
class CAudioBuffer {
 public:
  // Use CAudioDevice::CreateBuffer and DuplicateBuffer.
  CAudioBuffer(std::shared_ptr<CAudioMixer> mixer, const AudioFormat& format,
               std::shared_ptr<std::vector<uint8_t>> samples, uint32_t flags);
  ~CAudioBuffer();
  CAudioBuffer(const CAudioBuffer&) = delete;
  CAudioBuffer& operator=(const CAudioBuffer&) = delete;

  std::shared_ptr<CAudioBuffer> Duplicate() const;

  void Play(bool loop);
  // Keeps the cursor where it is.
  void Stop();
  uint32_t GetStatus() const;
  // The play cursor is the next byte to be heard; data from the write cursor
  // on is not yet taken by the mix and may be changed. A one-shot that ended
  // has both at the buffer's length.
  void GetCurrentPosition(uint32_t* play, uint32_t* write) const;
  // Aligned down to a frame; false beyond the buffer.
  bool SetCurrentPosition(uint32_t byteOffset);

  // -10000 (silence) to 0.
  bool SetVolume(int32_t hundredthsOfDecibel);
  int32_t GetVolume() const;
  // Positive lowers the left side, negative the right side; -10000 to 10000.
  bool SetPan(int32_t hundredthsOfDecibel);
  int32_t GetPan() const;
  // 0 restores the format's own rate; others are kept to 100 - 100,000 Hz.
  void SetFrequency(uint32_t hertz);
  uint32_t GetFrequency() const;

  const AudioFormat& GetFormat() const { return m_format; }
  uint32_t GetBytes() const { return m_bytes; }
  uint32_t GetFlags() const { return m_flags; }

  // 3D buffers only; false for the others.
  bool Set3DParams(const Audio3DBufferParams& params);
  Audio3DBufferParams Get3DParams() const;

  // Gives the ring region of `bytes` from `offset` as at most two parts (the
  // second from the buffer's start when the region wraps); they are a copy,
  // which Unlock puts in place at once, so the mixer never reads a half-written
  // region. One lock at a time.
  bool Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
            uint32_t* secondBytes);
  bool Unlock();
  // Lock, copy, Unlock.
  bool Write(uint32_t offset, const void* data, uint32_t bytes);

 private:
  std::shared_ptr<CAudioMixer> m_mixer;
  AudioFormat m_format;
  uint32_t m_bytes;
  uint32_t m_flags;
  AudioVoice m_voice;
  std::vector<uint8_t> m_staging;
  uint32_t m_lockOffset = 0;
  bool m_locked = false;
};

}  // namespace plat
