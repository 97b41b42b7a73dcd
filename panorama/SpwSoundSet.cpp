/*
 * Plays one random sound of a set at a time and moves it with its figure. Update drives it: while
 * a sound plays it only refreshes the 3D data, and in silence it lets PlayRandomName draw.
 * m_lastPlayTime carries the state: kArmed allows a draw at once, kRestartPending makes the next
 * silent Update start the interval, and other values are the time the interval counts from.
 */
#include "panorama/SpwSoundSet.h"

#include "core/Core.h"
#include "scene/LevelStream.h"
#include "scene/Scene.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundStartup.h"

namespace SpwRandom {
namespace {
plat::CRandom15* g_generator = nullptr;
}

int Next() { return (g_generator != nullptr ? *g_generator : plat::SharedRandom()).Next(); }

// The generator is not owned, so it must live until another one or null is installed.
void Install(plat::CRandom15* generator) { g_generator = generator; }

}  // namespace SpwRandom

void CSpwSoundSet::SetTiming(uint32_t chance, uint32_t interval) {
  m_chance = chance;
  m_playOnce = interval == kPlayOnceInterval;
  // Zero keeps a play-once set due as soon as it is armed.
  m_interval = m_playOnce ? 0 : interval;
}

bool CSpwSoundSet::Load(int handle) {
  uint32_t chance = m_chance, interval = m_interval, count = 0;
  const bool read = LevelStream::ReadU32(handle, m_volume) &&
                    LevelStream::ReadI32(handle, m_pitch) && LevelStream::ReadU32(handle, chance) &&
                    LevelStream::ReadFloat(handle, m_minDistance) &&
                    LevelStream::ReadFloat(handle, m_maxDistance) && LevelStream::ReadU32(handle, interval);
  // Volume, pitch and distances go straight into members, but chance and interval take effect only
  // when all six fields were read. A short record still gives true.
  if (!read) return true;
  SetTiming(chance, interval);
  if (!LevelStream::ReadU32(handle, count)) return true;
  // A damaged count ends with the stream, not after four billion reads.
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (!LevelStream::ReadString(handle, name)) break;
    // A repeated name gives one entry, so it does not raise its odds.
    m_names[name] = 0;
  }
  return true;
}

bool CSpwSoundSet::CreateSounds(CSoundManagerEx* manager) {
  CScene* scene = GetCore()->GetCurScenePtr();
  for (auto& [name, flag] : m_names) {
    if (scene != nullptr) scene->GetSoundNames()[name] = name;
    if (manager != nullptr && !manager->HasSound(name.c_str())) {
      manager->CreateSound(name.c_str(), name.c_str(), 3, false, true);
    }
    // The zero flag keeps this name out of DestroySounds.
    flag = 0;
  }
  return true;
}

bool CSpwSoundSet::Setup3D(CSoundManagerEx* /*manager*/) {
  CSoundManager& library = GetSoundLibrary();
  // Runs first so that the values set below stand, whatever it fills in.
  library.Init3DParams(&m_params);
  plat::Audio3DBufferParams& buffer = m_params.buffer;
  buffer.insideConeAngle = 0;
  buffer.outsideConeAngle = 0;
  buffer.coneOrientation = {0, 0, -m_maxDistance};
  buffer.coneOutsideVolume = 100;
  buffer.maxDistance = m_maxDistance;
  buffer.minDistance = m_minDistance;
  buffer.position = {0, 0, 0};
  return true;
}

const char* CSpwSoundSet::FindPlaying(CSoundManagerEx* manager) const {
  for (const auto& entry : m_names) {
    if (manager->IsSndPlaying(entry.first.c_str())) return entry.first.c_str();
  }
  return nullptr;
}

void CSpwSoundSet::PlaceAt(const float position[3]) {
  m_params.buffer.position = {position[0], position[1], position[2]};
  m_params.buffer.maxDistance = m_maxDistance;
  m_params.buffer.minDistance = m_minDistance;
}

const char* CSpwSoundSet::PlayRandomName(CSoundManagerEx* manager, const float position[3], unsigned ms) {
  const char* played = nullptr;
  // The interval is in seconds, ms in milliseconds. The unsigned difference stays right when the
  // counter wraps.
  if (ms - uint32_t(m_lastPlayTime) < m_interval * 1000u) return nullptr;
  // The draw is 0 to 100 and the test inclusive, so chance 100 always passes and chance 0 still
  // passes on a draw of 0.
  if (uint32_t(SpwRandom::Next() % 101) <= m_chance && !m_names.empty()) {
    auto chosen = m_names.begin();
    std::advance(chosen, SpwRandom::Next() % int(m_names.size()));
    played = chosen->first.c_str();
    PlaceAt(position);
    manager->SetSoundVolume(played, m_volume);
    manager->SetSoundPitch(played, m_pitch);
    manager->PlaySound(played, m_params, 1, false);
  }
  // Set even when the draw failed, so a failed chance also costs a full interval.
  m_lastPlayTime = kRestartPending;
  return played;
}

bool CSpwSoundSet::Update(CSoundManagerEx* manager, const float position[3], unsigned ms) {
  if (manager == nullptr) return true;
  const char* playing = FindPlaying(manager);
  if (playing == nullptr) {
    if (m_lastPlayTime == kArmed) {
      // Back-dated so that the interval is just over: interval 5 at ms 20000 gives 14999, and the
      // 5001 elapsed is not below 5000.
      m_lastPlayTime = int32_t(ms - m_interval * 1000u - 1u);
    } else {
      if (m_lastPlayTime == kRestartPending) m_lastPlayTime = int32_t(ms);
      // A play-once set had its one chance when it was armed.
      if (m_playOnce) return true;
    }
    playing = PlayRandomName(manager, position, ms);
  }
  if (playing != nullptr) {
    PlaceAt(position);
    manager->Update3DInfo(playing, m_params);
  }
  return true;
}

bool CSpwSoundSet::StopSounds(CSoundManagerEx* manager, unsigned /*ms*/) {
  if (manager != nullptr) {
    for (const auto& entry : m_names) {
      if (manager->IsSndPlaying(entry.first.c_str())) manager->StopSound(entry.first.c_str());
    }
  }
  m_lastPlayTime = kArmed;
  return true;
}

bool CSpwSoundSet::DestroySounds(CSoundManagerEx* manager) {
  if (manager == nullptr) return true;
  for (const auto& [name, flag] : m_names) {
    if (flag != 0) manager->DestroySound(name.c_str());
  }
  return true;
}

// If a sound of the set still plays, Update only moves it, and the set stays armed until silence.
bool CSpwSoundSet::Restart(CSoundManagerEx* manager, const float position[3], unsigned ms) {
  m_lastPlayTime = kArmed;
  return Update(manager, position, ms);
}
