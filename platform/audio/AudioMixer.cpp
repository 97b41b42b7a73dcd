/*
 * Sums the playing voices into a float buffer and turns the sum into 16-bit stereo. Mix picks a
 * loop built for each voice's sample width and channel count, and that loop reads gains which
 * UpdateGains stored beforehand, so a change to a setting behind them must be followed by
 * UpdateGains. Add, Remove and Mix take the lock themselves and must not be called with it held;
 * SetListener, SetMasterGain and UpdateGains expect the caller to hold it.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

// Turns the low 32 bits of a position into the fraction of a frame.
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// Brings both widths to the 16-bit range: bytes 0, 128 and 255 become -32768, 0 and 32512. The
// index counts samples, not frames.
template <int Bits>
float SampleAt(const uint8_t* data, size_t index) {
  if constexpr (Bits == 8) {
    return float(int(data[index]) - 128) * 256.0f;
  } else {
    int16_t value;
    // A byte pointer carries no alignment promise for int16_t, hence memcpy instead of a cast.
    std::memcpy(&value, data + index * 2, 2);
    return float(value);
  }
}

// One output frame from frames `at` and `next`, `t` of the way between them.
template <int Bits, int Channels>
inline void MixFrame(const uint8_t* data, size_t at, size_t next, float t, float* out, const float* gains) {
  if constexpr (Channels == 1) {
    const float a = SampleAt<Bits>(data, at);
    const float s = a + (SampleAt<Bits>(data, next) - a) * t;
    out[0] += gains[0] * s;
    out[1] += gains[3] * s;
  } else {
    const float l0 = SampleAt<Bits>(data, at * 2), r0 = SampleAt<Bits>(data, at * 2 + 1);
    const float l = l0 + (SampleAt<Bits>(data, next * 2) - l0) * t;
    const float r = r0 + (SampleAt<Bits>(data, next * 2 + 1) - r0) * t;
    out[0] += gains[0] * l + gains[1] * r;
    out[1] += gains[2] * l + gains[3] * r;
  }
}

// Frames whose next frame lies inside the buffer: no wrap to test.
template <int Bits, int Channels>
void MixRun(const uint8_t* data, uint64_t position, uint64_t step, uint32_t count, float* out, const float* gains) {
  for (uint32_t i = 0; i < count; ++i, position += step, out += 2) {
    const auto at = size_t(position >> 32);
    MixFrame<Bits, Channels>(data, at, at + 1, float(uint32_t(position)) * kFractionScale, out, gains);
  }
}

// The voice must have at least one frame, or frames - 1 would wrap, and step must not be zero,
// since it is a divisor.
template <int Bits, int Channels>
void MixVoice(AudioVoice& voice, uint64_t step, uint32_t frames, float* out) {
  const uint8_t* data = voice.samples->data();
  const uint64_t end = uint64_t(voice.frames) << 32;
  const uint64_t lastWithNext = uint64_t(voice.frames - 1) << 32;
  uint64_t position = voice.position;
  for (uint32_t done = 0; done < frames;) {
    if (position < lastWithNext) {
      // Rounds up to the number of output frames that start before the last source frame. In a
      // 10-frame buffer at position 0 with a step of half a frame that is 18, from 0 to 8.5; 9 and
      // 9.5 are left to the code below.
      const auto count = uint32_t(std::min<uint64_t>((lastWithNext - position + step - 1) / step, frames - done));
      MixRun<Bits, Channels>(data, position, step, count, out + 2 * done, voice.gains);
      position += count * step;
      done += count;
      continue;
    }
    // The last frame: it leads back to the first when looping, else to itself.
    const size_t at = voice.frames - 1;
    MixFrame<Bits, Channels>(data, at, voice.looping ? 0 : at, float(uint32_t(position)) * kFractionScale,
                             out + 2 * done, voice.gains);
    position += step;
    ++done;
    if (position >= end) {
      if (!voice.looping) {
        voice.playing = false;
        position = end;  // a finished one-shot reports its cursor at the buffer's end
        break;
      }
      // Keeps the overshoot, so the loop's timing does not drift: 10.25 in a 10-frame buffer goes
      // on at 0.25.
      position %= end;
    }
  }
  voice.position = position;
}

using VoiceMixer = void (*)(AudioVoice&, uint64_t, uint32_t, float*);

VoiceMixer MixerFor(const AudioFormat& format) {
  if (format.bits == 8) return format.channels == 1 ? MixVoice<8, 1> : MixVoice<8, 2>;
  return format.channels == 1 ? MixVoice<16, 1> : MixVoice<16, 2>;
}

}  // namespace

CAudioMixer::CAudioMixer() = default;

void CAudioMixer::Add(AudioVoice* voice) {
  std::lock_guard lock(m_lock);
  m_voices.push_back(voice);
  UpdateGains(*voice);
}

void CAudioMixer::Remove(AudioVoice* voice) {
  std::lock_guard lock(m_lock);
  std::erase(m_voices, voice);
}

void CAudioMixer::SetListener(const AudioListenerParams& listener) {
  m_listener = listener;
  for (AudioVoice* voice : m_voices) {
    if (voice->is3D) UpdateGains(*voice);
  }
}

void CAudioMixer::SetMasterGain(float gain) {
  m_masterGain = std::clamp(gain, 0.0f, 1.0f);
  for (AudioVoice* voice : m_voices) UpdateGains(*voice);
}

void CAudioMixer::UpdateGains(AudioVoice& voice) const {
  float left, right;
  const float level = AttenuationToGain(voice.volume) * m_masterGain;
  if (voice.is3D) {
    const Audio3DGains heard = Compute3DGains(voice.params3D, m_listener, voice.muteAtMaxDistance);
    left = level * heard.left;
    right = level * heard.right;
  } else {
    // A positive pan lowers the left side, a negative one the right side.
    left = level * AttenuationToGain(-std::max(voice.pan, 0));
    right = level * AttenuationToGain(std::min(voice.pan, 0));
  }
  if (voice.format.channels == 2 && voice.is3D) {
    // A 3D source is a point: its two channels are heard as one.
    const float gains[4] = {left / 2, left / 2, right / 2, right / 2};
    std::copy(gains, gains + 4, voice.gains);
  } else {
    const float gains[4] = {left, 0, 0, right};
    std::copy(gains, gains + 4, voice.gains);
  }
}

void CAudioMixer::Mix(int16_t* out, uint32_t frames) {
  std::lock_guard lock(m_lock);
  // GetCurrentPosition uses this to place the write cursor.
  m_blockFrames = frames;
  m_sum.assign(size_t(frames) * 2, 0.0f);
  for (AudioVoice* voice : m_voices) {
    if (!voice->playing || voice->frames == 0) continue;
    // Source frames per output frame in 32.32 fixed point: 44100 Hz into 22050 Hz gives 2.0.
    const uint64_t step = (uint64_t(voice->Rate()) << 32) / m_outputRate;
    MixerFor(voice->format)(*voice, step, frames, m_sum.data());
  }
  // Rounded half away from zero; a plain loop the compiler can vectorise.
  for (size_t i = 0; i < m_sum.size(); ++i) {
    const float value = std::clamp(m_sum[i], -32768.0f, 32767.0f);
    // The cast cuts toward zero, so even the clamped ends, 32767.5 and -32768.5 at this point,
    // still fit int16_t.
    out[i] = int16_t(value + (value < 0 ? -0.5f : 0.5f));
  }
}

}  // namespace plat
