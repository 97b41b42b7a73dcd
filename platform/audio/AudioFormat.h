#pragma once

#include <cstdint>

namespace plat {

// PCM as the sound buffers hold it: 8-bit unsigned or 16-bit signed
// samples, one or two interleaved channels.
struct AudioFormat {
  uint32_t rate = 22050;
  uint16_t bits = 16;
  uint16_t channels = 2;

  uint32_t BlockAlign() const { return uint32_t(channels) * bits / 8; }
  uint32_t BytesPerSecond() const { return rate * BlockAlign(); }
  bool IsValid() const {
    return (bits == 8 || bits == 16) && (channels == 1 || channels == 2) && rate >= kMinRate && rate <= kMaxRate;
  }
  bool operator==(const AudioFormat&) const = default;

  static constexpr uint32_t kMinRate = 100;
  static constexpr uint32_t kMaxRate = 100000;
};

// Volumes and pans in hundredths of a decibel.
constexpr int32_t kAudioSilence = -10000;

// The gain of an attenuation; kAudioSilence and below are silent.
float AttenuationToGain(int32_t hundredthsOfDecibel);

}  // namespace plat
