#pragma once

#include <SDL.h>

#include <string>

#include "platform/audio/AudioDevice.h"

namespace plat {

// Plays the mix on an SDL audio output, which converts it to what the
// hardware takes. The mix runs on SDL's audio thread.
class CSdlAudioDevice : public CAudioDevice {
 public:
  // An empty name opens the default output; null when none opens.
  static std::unique_ptr<CSdlAudioDevice> Open(const std::string& name);
  ~CSdlAudioDevice() override;

  bool SetPrimaryFormat(const AudioFormat& format) override;

 private:
  explicit CSdlAudioDevice(std::string name);
  bool OpenOutput(uint32_t rate);
  void CloseOutput();
  static void Callback(void* self, Uint8* stream, int bytes);

  std::string m_name;
  SDL_AudioDeviceID m_output = 0;
};

// The names of SDL's outputs; empty when SDL audio cannot start.
std::vector<std::string> SdlAudioOutputNames();

}  // namespace plat
