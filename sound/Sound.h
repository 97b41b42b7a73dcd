#pragma once

#include <memory>
#include <string>

#include "sound/OggFile.h"
#include "sound/SoundManager.h"
#include "sound/VktFile.h"
#include "sound/WaveFile.h"

// Sound file formats, by extension.
enum SoundFormat { kSoundFormatNone = 0, kSoundFormatWave = 1, kSoundFormatVkt = 2, kSoundFormatOgg = 3 };

// One named sound of a game sound manager: its file, channel, volume, pan,
// pitch and loop bookkeeping, and what the sound library holds for it. It is
// loaded whole into the library or streamed (opened again at every play), and
// always read through the engine's file manager.
class CSound {
 public:
  CSound();
  virtual ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  bool Create(const char* file, int channel, bool autoDestroy, bool loadNow, CSoundManager* library);
  bool CreateStream(const char* file, int channel, bool autoDestroy, CSoundManager* library);
  int IsADPCM() const;
  bool Load();
  bool Play(int loops, bool endless);
  bool Play3D(const Sound3DParams& params, int loops, bool endless);
  bool Stop();
  bool Pause();
  bool Resume();
  bool Update3D(const Sound3DParams& params);
  bool SetVolume(float volume);
  bool SetPan(int pan);
  bool SetPitch(int semitones);
  bool SetPlayPosition(int milliseconds);
  // Whether the library still plays what the last play started.
  bool IsLibraryPlaying();
  void Release();

  bool IsPlaying() const { return m_playing; }
  bool IsPaused() const { return m_paused; }
  bool IsStreamed() const { return m_streamed; }
  bool IsLoaded() const { return m_loaded; }
  bool GetAutoDestroy() const { return m_autoDestroy; }
  float GetVolume() const { return m_volume; }
  int GetPan() const { return m_pan; }
  int GetPitch() const { return m_pitch; }
  int GetFrequency() const { return m_frequency; }
  int GetChannel() const { return m_channel; }
  int GetLoopsLeft() const { return m_loopsLeft; }
  const std::string& GetFileName() const { return m_fileName; }
  const LoadedSound& GetLoadedSound() const { return m_loadedSound; }

 private:
  bool Store(const char* file, int channel, bool autoDestroy, bool streamed, CSoundManager* library);
  // A missing WAV is played as "ogg\<base name>.ogg" from then on.
  void FallBackToOgg();
  // The format by extension, with the WAV fallback applied; 0 when refused.
  int ResolveFormat();
  bool StartPlay(const Sound3DParams* params, int loops, bool endless);
  bool StartStream(const Sound3DParams* params, uint32_t flags);
  int ApplyVolume();

  std::string m_fileName;
  bool m_streamed = false;
  bool m_autoDestroy = true;
  bool m_loaded = false;
  bool m_playing = false;
  bool m_paused = false;
  float m_volume = 100.0f;
  int m_pan = 0;
  int m_pitch = 0;
  int m_frequency = 0;
  int m_loopsLeft = 0;
  LoadedSound m_loadedSound;
  SoundStream* m_stream = nullptr;
  // The stream's reader; the library's timer thread reads through it while
  // the stream plays, so it lives until the stream is closed.
  std::unique_ptr<VktContext> m_vktStream;
  std::unique_ptr<WaveContext> m_waveStream;
  std::unique_ptr<OggContext> m_oggStream;
  int m_channel = 0;
  CSoundManager* m_library = nullptr;
  int m_format = kSoundFormatVkt;
};

// The process-wide channel factors (0 effects, 1 voices, 2 ambience and
// music, 3 3D effects), 1.0 at start, shared by every sound manager.
constexpr int kSoundChannelCount = 4;
float GetSoundChannelFactor(int channel);
void SetSoundChannelFactor(int channel, float factor);
