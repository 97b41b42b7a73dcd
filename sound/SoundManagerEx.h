#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sound/Sound.h"

// What the game sound layer asks of the scene layer, built after it: the
// engine core sets these when it starts.
struct SoundSceneHooks {
  // The script of the core's main interface, -1 when none.
  std::function<int()> mainInterfaceScript;
  // The current scene's view in world space: its position and its forward
  // axis. False when there is no current scene.
  std::function<bool(plat::AudioVector& position, plat::AudioVector& forward)> currentView;
  // The 3D sound parameters of an animation of the current scene's item of
  // that entity code; false when there is no scene, item or animation.
  std::function<bool(const char* entity, const char* animation, Sound3DParams& params)> entityAnimSound;
};

// The game's view of sound: named sounds that scripts and engine objects
// create, play, fade, stop and destroy by name, on four volume channels, with
// notifications to a script when a sound loops or ends. Every owner of sounds
// has one (the core, interfaces, the menu, decors), registered with the core
// so that a channel volume reaches them all.
class CSoundManagerEx {
 public:
  CSoundManagerEx() = default;
  // Virtual so that the core can be tested with managers of its own.
  virtual ~CSoundManagerEx();
  CSoundManagerEx(const CSoundManagerEx&) = delete;
  CSoundManagerEx& operator=(const CSoundManagerEx&) = delete;

  static void SetSceneHooks(SoundSceneHooks hooks);

  bool Create() { return true; }
  bool CreateSound(const char* name, const char* file, int channel, bool autoDestroy, bool loadNow);
  bool CreateStream(const char* name, const char* file, int channel, bool autoDestroy);
  bool DestroySound(const char* name);
  void DestroyAllSounds();
  bool HasSound(const char* name) const { return name && m_sounds.count(name) != 0; }
  CSound* GetNameSnd(const char* name);
  bool IsSndPlaying(const char* name);

  bool PlaySound(const char* name, int loops, bool endless);
  bool PlaySound(const char* name, const Sound3DParams& params, int loops, bool endless);
  bool PlaySoundAtEntity(const char* name, int loops, const char* entity, const char* animation);
  bool StopSound(const char* name);
  virtual void StopAllSounds();
  void StopVoices();
  bool Update3DInfo(const char* name, const Sound3DParams& params);
  bool PauseSound(const char* name);
  bool ResumeSound(const char* name);
  bool SetSoundPitch(const char* name, int semitones);
  bool SetSoundPanning(const char* name, int pan);
  bool SetPlayPositionSnd(const char* name, int milliseconds);
  bool SetSoundVolume(const char* name, unsigned volume);
  int GetSoundVolume(const char* name);
  int GetSoundPitch(const char* name);
  int GetSoundPanning(const char* name);
  bool FadeInSound(const char* name, int milliseconds, unsigned from, unsigned to, int loops);
  bool FadeOutSound(const char* name, int milliseconds, unsigned from, unsigned to);

  // Channel volumes, 0 to 100: the process-wide factor becomes volume x 0.01
  // and this manager's sounds of the channel take it at once.
  virtual void SetSfxVolume(float volume);
  virtual void SetVoiceVolume(float volume);
  virtual void SetAmbientVolume(float volume);
  virtual void SetSfx3dVolume(float volume);
  float GetSfxVolume() const { return GetSoundChannelFactor(0) * 100.0f; }
  float GetVoiceVolume() const { return GetSoundChannelFactor(1) * 100.0f; }
  float GetAmbientVolume() const { return GetSoundChannelFactor(2) * 100.0f; }
  float GetSfx3dVolume() const { return GetSoundChannelFactor(3) * 100.0f; }

  void SetNotifyScript(int handle) { m_notifyScript = handle; }
  int GetNotifyScript() const { return m_notifyScript; }
  // Once per frame with the game time: restarts sounds with loops left,
  // reports the ends, moves the fades and keeps the listener on the scene.
  virtual void Update(int gameTimeMs);

 private:
  struct Fade {
    CSound* sound;
    unsigned target;
    unsigned start;
    float rate;  // volume units per second
  };

  CSound* Find(const char* name, const char* operation);
  // A new sound under a free name, kept when `create` succeeds.
  bool AddSound(const char* name, const char* operation, const std::function<bool(CSound&)>& create);
  // Drops the sound's fade; a fade out first puts back the volume it started from.
  void DropFade(CSound* sound, bool restoreFadeOut);
  void Notify(const std::string& name, bool looped, int channel);
  void SetChannelVolume(int channel, float volume);
  void ScanEnds();
  void MoveFades(unsigned elapsedMs);
  void FollowListener();
  bool StartFade(CSound* sound, bool fadeOut, int milliseconds, unsigned from, unsigned to);
  // The end of a fade: the target volume; a fade out stops the sound and
  // deletes it when it destroys itself.
  void Arrive(CSound* sound, unsigned target, bool fadeOut);

  std::vector<Fade> m_fades;
  std::map<std::string, CSound*> m_sounds;
  int m_notifyScript = -1;
  std::optional<int> m_lastUpdate;
};
