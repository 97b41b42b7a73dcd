/*
 * Builds buffers that share one mixer and passes the settings of the whole mix (output rate,
 * listener, master gain) to it under its lock. Buffers hold the mixer by shared pointer, so it
 * lives on while a buffer outlasts the device. The backend is chosen on creation: SDL first, the
 * null device as the fallback.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/NullAudioDevice.h"
#include "platform/audio/SdlAudioDevice.h"

namespace plat {

CAudioDevice::CAudioDevice() : m_mixer(std::make_shared<CAudioMixer>()) {}

CAudioDevice::~CAudioDevice() = default;

bool CAudioDevice::SetPrimaryFormat(const AudioFormat& format) {
  // A valid rate is never zero, which matters because Mix divides by it.
  if (!format.IsValid()) return false;
  std::lock_guard lock(m_mixer->Lock());
  m_mixer->SetOutputRate(format.rate);
  return true;
}

AudioFormat CAudioDevice::GetPrimaryFormat() const {
  std::lock_guard lock(m_mixer->Lock());
  return {m_mixer->OutputRate(), 16, 2};
}

std::shared_ptr<CAudioBuffer> CAudioDevice::CreateBuffer(const AudioFormat& format, uint32_t bytes, uint32_t flags) {
  if (!format.IsValid() || bytes < format.BlockAlign()) return nullptr;
  // 8-bit samples are unsigned, so their silence is the midpoint 0x80; 16-bit silence is zero.
  auto samples = std::make_shared<std::vector<uint8_t>>(bytes, format.bits == 8 ? 0x80 : 0);
  return std::make_shared<CAudioBuffer>(m_mixer, format, std::move(samples), flags);
}

void CAudioDevice::SetListener(const AudioListenerParams& listener) {
  std::lock_guard lock(m_mixer->Lock());
  m_mixer->SetListener(listener);
}

AudioListenerParams CAudioDevice::GetListener() const {
  std::lock_guard lock(m_mixer->Lock());
  return m_mixer->Listener();
}

void CAudioDevice::SetMasterGain(float gain) {
  std::lock_guard lock(m_mixer->Lock());
  m_mixer->SetMasterGain(gain);
}

std::vector<AudioDeviceInfo> EnumerateAudioDevices() {
  std::vector<AudioDeviceInfo> devices = {{"Primary Sound Driver", ""}};
  for (const std::string& name : SdlAudioOutputNames()) devices.push_back({name, "sdl"});
  return devices;
}

std::unique_ptr<CAudioDevice> CreateAudioDevice(size_t index) {
  const std::vector<AudioDeviceInfo> devices = EnumerateAudioDevices();
  const std::string name = index > 0 && index < devices.size() ? devices[index].description : "";
  if (auto device = CSdlAudioDevice::Open(name)) return device;
  auto device = std::make_unique<CNullAudioDevice>();
  // Pumps the mix by the clock, so cursors still advance and one-shots still end without a sound
  // output.
  device->StartRealTime();
  return device;
}

}  // namespace plat
