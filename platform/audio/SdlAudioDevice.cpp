/*
 * Plays the mixer's output through SDL, which pulls it block by block on its own audio thread.
 * Open starts the audio subsystem, then opens an output at the primary format's rate, and Callback
 * runs from there until CloseOutput. A new rate means closing and reopening the output, as SDL
 * fixes the rate at opening.
 */
#include "platform/audio/SdlAudioDevice.h"

namespace plat {
namespace {

// Blocks of 256 frames: the cursors move at most 12 ms at a time at 22,050 Hz.
constexpr Uint16 kBlockFrames = 256;

bool StartSdlAudio() { return SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0; }

}  // namespace

std::vector<std::string> SdlAudioOutputNames() {
  std::vector<std::string> names;
  if (!StartSdlAudio()) return names;
  const int count = SDL_GetNumAudioDevices(0);
  for (int i = 0; i < count; ++i) {
    if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
  }
  return names;
}

std::unique_ptr<CSdlAudioDevice> CSdlAudioDevice::Open(const std::string& name) {
  if (!StartSdlAudio()) return nullptr;
  std::unique_ptr<CSdlAudioDevice> device(new CSdlAudioDevice(name));
  if (!device->OpenOutput(device->GetPrimaryFormat().rate)) return nullptr;
  return device;
}

CSdlAudioDevice::CSdlAudioDevice(std::string name) : m_name(std::move(name)) {}

// Stops the callback before the members and the base it reads through are destroyed.
CSdlAudioDevice::~CSdlAudioDevice() { CloseOutput(); }

bool CSdlAudioDevice::SetPrimaryFormat(const AudioFormat& format) {
  if (!format.IsValid()) return false;
  if (format.rate == GetPrimaryFormat().rate) return CAudioDevice::SetPrimaryFormat(format);
  // With the output closed, no callback can run while the base changes format.
  CloseOutput();
  CAudioDevice::SetPrimaryFormat(format);
  return OpenOutput(format.rate);
}

bool CSdlAudioDevice::OpenOutput(uint32_t rate) {
  SDL_AudioSpec wanted{};
  wanted.freq = int(rate);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kBlockFrames;
  wanted.callback = &CSdlAudioDevice::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // The final 0 allows SDL no changes to the format, so it converts where the hardware differs and
  // Callback can count on stereo 16-bit samples.
  m_output = SDL_OpenAudioDevice(m_name.empty() ? nullptr : m_name.c_str(), 0, &wanted, &obtained, 0);
  if (m_output == 0) return false;
  // SDL opens a device paused; the callbacks start here.
  SDL_PauseAudioDevice(m_output, 0);
  return true;
}

void CSdlAudioDevice::CloseOutput() {
  if (m_output != 0) SDL_CloseAudioDevice(m_output);
  m_output = 0;
}

void CSdlAudioDevice::Callback(void* self, Uint8* stream, int bytes) {
  auto* device = static_cast<CSdlAudioDevice*>(self);
  // A stereo 16-bit frame takes 4 bytes: 1,024 bytes ask for 256 frames.
  device->m_mixer->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(bytes) / 4);
}

}  // namespace plat
