#pragma once

// The engine's one sound library, opened at start-up, and the "system mixer"
// lines. The mixer is the engine's own: the wave-out line is the sound
// device's master gain, the line-in and CD lines are kept values; the
// machine's mixer is never touched.
class CSoundManager;

// The library every game sound plays through; it closes itself at exit.
CSoundManager& GetSoundLibrary();

// Opens the library on its first device; the core's configuration key
// `Mixing` "s" or "S" asks for software mixing.
bool InitializeSoundLibrary(void* window);
void CloseSoundLibrary();

// Mixer lines by component type.
constexpr unsigned kMixerLineWaveOut = 0x1008;
constexpr unsigned kMixerLineCompactDisc = 0x1005;
constexpr unsigned kMixerLineIn = 0x1002;

struct MixerVolumes {
  float waveOut = 1.0f;
  float lineIn = 1.0f;
  float compactDisc = 1.0f;
};

bool SetMixerLineVolume(unsigned componentType, float fraction);
bool GetMixerLineVolume(unsigned componentType, float* fraction);
// The player's volume (profile key nVolume x 0.01).
bool SetWaveOutVolume(float fraction);
bool SaveMixerVolumes(MixerVolumes& volumes);
bool RestoreMixerVolumes(const MixerVolumes& volumes);
