#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioBuffer.h"

// The sound output the sound library plays through: secondary buffers mixed
// in software into one 16-bit stereo output at the primary format's rate,
// with one 3D listener. Backends differ only in where the mix goes.
namespace plat {

struct AudioDeviceInfo {
  std::string description;
  std::string driver;
};

class CAudioDevice {
 public:
  virtual ~CAudioDevice();
  CAudioDevice(const CAudioDevice&) = delete;
  CAudioDevice& operator=(const CAudioDevice&) = delete;

  // The output's rate comes from it; the mix is always 16-bit stereo.
  virtual bool SetPrimaryFormat(const AudioFormat& format);
  AudioFormat GetPrimaryFormat() const;

  // Null for an invalid format or size. The samples start silent.
  std::shared_ptr<CAudioBuffer> CreateBuffer(const AudioFormat& format, uint32_t bytes, uint32_t flags);

  void SetListener(const AudioListenerParams& listener);
  AudioListenerParams GetListener() const;
  // The output volume, 0 to 1, over every buffer.
  void SetMasterGain(float gain);

  // No hardware buffers and no reverb extensions: everything is mixed in
  // software.
  uint32_t HardwareBuffers() const { return 0; }
  bool HasReverbExtensions() const { return false; }

  CAudioMixer& Mixer() { return *m_mixer; }

 protected:
  CAudioDevice();

  std::shared_ptr<CAudioMixer> m_mixer;
};

// Entry 0, the default output, is always there; the real device's outputs follow.
std::vector<AudioDeviceInfo> EnumerateAudioDevices();

// The device of an enumeration entry: SDL audio, or the null device when no
// sound output can be opened (so that a machine without sound still runs).
std::unique_ptr<CAudioDevice> CreateAudioDevice(size_t index);

}  // namespace plat
