#pragma once

// The game sound layer: named sounds on four channels. The engine core keeps
// a registry of every sound manager to set channel volumes and stop all
// sounds at once; the manager itself comes with the sound subsystem.
class CSoundManagerEx {
 public:
  virtual ~CSoundManagerEx() = default;
  // Channel volume factors, 0 to 100.
  virtual void SetSfxVolume(float volume) = 0;
  virtual void SetVoiceVolume(float volume) = 0;
  virtual void SetAmbientVolume(float volume) = 0;
  virtual void SetSfx3dVolume(float volume) = 0;
  virtual void StopAllSounds() = 0;
  // Restarts looped sounds, sends end notifications, advances fades.
  virtual void Update(int gameTimeMs) = 0;
};
