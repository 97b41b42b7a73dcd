#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/system/Random.h"
#include "sound/SoundManager.h"

class CSoundManagerEx;

// The named sounds of one animation of a sprite-world figure: while the
// animation runs, one of them at a time plays in 3D at the figure, at random
// moments (a chance per interval) and chosen at random. Main thread only.
class CSpwSoundSet {
 public:
  static constexpr int32_t kArmed = -2;
  static constexpr int32_t kRestartPending = -1;

  CSpwSoundSet() = default;
  virtual ~CSpwSoundSet() = default;

  // Reads the set's level-stream record; stops at the first field that
  // cannot be read, keeping what was read before.
  bool Load(int handle);
  bool CreateSounds(CSoundManagerEx* manager);
  bool Setup3D(CSoundManagerEx* manager);
  bool Update(CSoundManagerEx* manager, const float position[3], unsigned ms);
  bool StopSounds(CSoundManagerEx* manager, unsigned ms);
  bool DestroySounds(CSoundManagerEx* manager);
  bool Restart(CSoundManagerEx* manager, const float position[3], unsigned ms);

  const std::map<std::string, uint32_t>& GetNames() const { return m_names; }
  void AddName(const std::string& name) { m_names[name] = 0; }
  const Sound3DParams& GetParams() const { return m_params; }
  bool IsPlayOnce() const { return m_playOnce; }
  int32_t GetLastPlayTime() const { return m_lastPlayTime; }
  uint32_t GetInterval() const { return m_interval; }
  uint32_t GetChance() const { return m_chance; }
  uint32_t GetVolume() const { return m_volume; }
  int32_t GetPitch() const { return m_pitch; }
  float GetMinDistance() const { return m_minDistance; }
  float GetMaxDistance() const { return m_maxDistance; }
  // The value of a record's interval that means "play once".
  static constexpr uint32_t kPlayOnceInterval = 0xFFFFFFFFu;
  void SetTiming(uint32_t chance, uint32_t interval);

 private:
  const char* FindPlaying(CSoundManagerEx* manager) const;
  const char* PlayRandomName(CSoundManagerEx* manager, const float position[3], unsigned ms);
  void PlaceAt(const float position[3]);

  std::map<std::string, uint32_t> m_names;
  Sound3DParams m_params;
  uint32_t m_volume = 100;
  int32_t m_pitch = 0;
  uint32_t m_chance = 100;
  float m_minDistance = 100.0f;
  float m_maxDistance = 1000.0f;
  uint32_t m_interval = 0xFFFFFFFFu;
  int32_t m_lastPlayTime = kArmed;
  bool m_playOnce = true;
};

// The draws of sprite-world figures: `rand() % n` of the engine's 15-bit
// generator, or of the one a test installs (null puts the shared one back).
namespace SpwRandom {
int Next();
void Install(plat::CRandom15* generator);
}  // namespace SpwRandom
