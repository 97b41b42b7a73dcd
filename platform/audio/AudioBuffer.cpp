/*
 * Controls one sound in the shared mix by changing its voice, a record that the mixer reads while
 * it mixes. The constructor registers the voice and the destructor takes it out, so its address
 * must stay fixed in between. Setters change the voice under the mixer's lock and have the gains
 * worked out again where they depend on the change. Sample edits go through a staging copy, which
 * Lock fills and Unlock writes back.
 */
#include "platform/audio/AudioBuffer.h"

#include <algorithm>
#include <cstring>

namespace plat {

CAudioBuffer::CAudioBuffer(std::shared_ptr<CAudioMixer> mixer, const AudioFormat& format,
                           std::shared_ptr<std::vector<uint8_t>> samples, uint32_t flags)
    : m_mixer(std::move(mixer)), m_format(format), m_bytes(uint32_t(samples->size())), m_flags(flags) {
  m_voice.samples = std::move(samples);
  m_voice.format = format;
  // Rounded down: 10 bytes of 4-byte frames play as 2 frames, and the odd bytes are not heard.
  m_voice.frames = m_bytes / format.BlockAlign();
  m_voice.is3D = (flags & kAudioBuffer3D) != 0;
  m_voice.muteAtMaxDistance = (flags & kAudioBufferMuteAtMaxDistance) != 0;
  // Comes last: once added, the voice may be read by the audio thread at any moment, so its fields
  // must be complete.
  m_mixer->Add(&m_voice);
}

// Remove waits for the mixer's lock, so a mix in progress is done with the voice before its memory
// goes.
CAudioBuffer::~CAudioBuffer() { m_mixer->Remove(&m_voice); }

// The duplicate starts stopped at the start, with the source's settings.
std::shared_ptr<CAudioBuffer> CAudioBuffer::Duplicate() const {
  // Built before the lock is taken, because the constructor's Add takes the same non-recursive
  // mutex and would deadlock.
  auto copy = std::make_shared<CAudioBuffer>(m_mixer, m_format, m_voice.samples, m_flags);
  std::lock_guard lock(m_mixer->Lock());
  copy->m_voice.volume = m_voice.volume;
  copy->m_voice.pan = m_voice.pan;
  copy->m_voice.frequency = m_voice.frequency;
  copy->m_voice.params3D = m_voice.params3D;
  // Add worked the gains out from default settings; they must follow the copied ones.
  m_mixer->UpdateGains(copy->m_voice);
  return copy;
}

void CAudioBuffer::Play(bool loop) {
  std::lock_guard lock(m_mixer->Lock());
  if (m_voice.position >= uint64_t(m_voice.frames) << 32) m_voice.position = 0;  // a finished one-shot starts over
  m_voice.looping = loop;
  m_voice.playing = m_voice.frames > 0;
}

void CAudioBuffer::Stop() {
  std::lock_guard lock(m_mixer->Lock());
  m_voice.playing = false;
}

uint32_t CAudioBuffer::GetStatus() const {
  std::lock_guard lock(m_mixer->Lock());
  if (!m_voice.playing) return 0;
  return kAudioStatusPlaying | (m_voice.looping ? kAudioStatusLooping : 0);
}

// The write cursor leads the play cursor by the frames one mix may consume, rounded up, plus one,
// and wraps at the buffer's end. A 256-frame block at 22050 Hz with a 44100 Hz voice gives 513
// frames, or 2052 bytes at 4 bytes a frame.
void CAudioBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) const {
  std::lock_guard lock(m_mixer->Lock());
  const uint32_t align = m_format.BlockAlign();
  const auto frame = uint32_t(m_voice.position >> 32);
  const uint32_t playAt = std::min(frame * align, m_bytes);
  if (play) *play = playAt;
  if (!write) return;
  if (!m_voice.playing || m_bytes == 0) {
    *write = playAt;
    return;
  }
  // The next mix takes up to one block of output frames at this voice's rate.
  const uint64_t ahead = (uint64_t(m_mixer->BlockFrames()) * m_voice.Rate() + m_mixer->OutputRate() - 1) /
                         m_mixer->OutputRate() + 1;
  *write = uint32_t((playAt + ahead * align) % m_bytes);
}

bool CAudioBuffer::SetCurrentPosition(uint32_t byteOffset) {
  if (byteOffset >= m_bytes) return false;
  std::lock_guard lock(m_mixer->Lock());
  // The frame number fills the high 32 bits and the fraction is cleared: byte 7 of 4-byte frames
  // gives frame 1.
  m_voice.position = uint64_t(byteOffset / m_format.BlockAlign()) << 32;
  return true;
}

bool CAudioBuffer::SetVolume(int32_t hundredthsOfDecibel) {
  if (hundredthsOfDecibel < kAudioSilence || hundredthsOfDecibel > 0) return false;
  std::lock_guard lock(m_mixer->Lock());
  m_voice.volume = hundredthsOfDecibel;
  m_mixer->UpdateGains(m_voice);
  return true;
}

int32_t CAudioBuffer::GetVolume() const {
  std::lock_guard lock(m_mixer->Lock());
  return m_voice.volume;
}

bool CAudioBuffer::SetPan(int32_t hundredthsOfDecibel) {
  if (hundredthsOfDecibel < kAudioSilence || hundredthsOfDecibel > -kAudioSilence) return false;
  std::lock_guard lock(m_mixer->Lock());
  m_voice.pan = hundredthsOfDecibel;
  m_mixer->UpdateGains(m_voice);
  return true;
}

int32_t CAudioBuffer::GetPan() const {
  std::lock_guard lock(m_mixer->Lock());
  return m_voice.pan;
}

void CAudioBuffer::SetFrequency(uint32_t hertz) {
  std::lock_guard lock(m_mixer->Lock());
  // Zero is stored as the mark for the format's own rate. The gains do not depend on the rate, and
  // Mix reads it anew for each block.
  m_voice.frequency = hertz == 0 ? 0 : std::clamp(hertz, AudioFormat::kMinRate, AudioFormat::kMaxRate);
}

uint32_t CAudioBuffer::GetFrequency() const {
  std::lock_guard lock(m_mixer->Lock());
  return m_voice.Rate();
}

bool CAudioBuffer::Set3DParams(const Audio3DBufferParams& params) {
  if (!m_voice.is3D) return false;
  std::lock_guard lock(m_mixer->Lock());
  m_voice.params3D = params;
  m_mixer->UpdateGains(m_voice);
  return true;
}

Audio3DBufferParams CAudioBuffer::Get3DParams() const {
  std::lock_guard lock(m_mixer->Lock());
  return m_voice.params3D;
}

bool CAudioBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                        uint32_t* secondBytes) {
  if (m_locked || offset >= m_bytes || bytes > m_bytes || !first || !firstBytes) return false;
  // In a 1000-byte buffer, 300 bytes from 900 split into 100 at the end and 200 from the start.
  const uint32_t head = std::min(bytes, m_bytes - offset);
  m_staging.resize(bytes);
  {
    // Duplicates write to the same samples under this lock, so reading them needs it too.
    std::lock_guard lock(m_mixer->Lock());
    const uint8_t* samples = m_voice.samples->data();
    std::memcpy(m_staging.data(), samples + offset, head);
    std::memcpy(m_staging.data() + head, samples, bytes - head);
  }
  *first = m_staging.data();
  *firstBytes = head;
  if (second) *second = head < bytes ? m_staging.data() + head : nullptr;
  if (secondBytes) *secondBytes = bytes - head;
  m_lockOffset = offset;
  m_locked = true;
  return true;
}

bool CAudioBuffer::Unlock() {
  if (!m_locked) return false;
  const auto bytes = uint32_t(m_staging.size());
  const uint32_t head = std::min(bytes, m_bytes - m_lockOffset);
  std::lock_guard lock(m_mixer->Lock());
  uint8_t* samples = m_voice.samples->data();
  // The whole region goes back, changed or not, so it replaces what a duplicate wrote there since
  // Lock.
  std::memcpy(samples + m_lockOffset, m_staging.data(), head);
  std::memcpy(samples, m_staging.data() + head, bytes - head);
  m_locked = false;
  return true;
}

bool CAudioBuffer::Write(uint32_t offset, const void* data, uint32_t bytes) {
  void* first = nullptr;
  void* second = nullptr;
  uint32_t firstBytes = 0, secondBytes = 0;
  if (!data || !Lock(offset, bytes, &first, &firstBytes, &second, &secondBytes)) return false;
  std::memcpy(first, data, firstBytes);
  if (second) std::memcpy(second, static_cast<const uint8_t*>(data) + firstBytes, secondBytes);
  return Unlock();
}

}  // namespace plat
