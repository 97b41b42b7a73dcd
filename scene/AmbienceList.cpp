#include "scene/AmbienceList.h"

#include <vector>

#include "platform/system/Random.h"
#include "scene/LevelStream.h"
#include "sound/SoundManagerEx.h"

namespace {

constexpr int kAmbientChannel = 2;
constexpr int kDrawRange = 101;
constexpr int32_t kSureChance = 100;

// The lists that started each sound name and have not stopped it, the
// newest last: only the newest drives the sound.
std::map<std::string, std::vector<const AmbienceList*>>& Owners() {
  static std::map<std::string, std::vector<const AmbienceList*>> owners;
  return owners;
}

void LowerCase(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
}

}  // namespace

AmbienceList::AmbienceList() : m_random([] { return plat::SharedRandom().Next(); }) {}

const AmbienceList* AmbienceList::GetOwner(const std::string& sound) {
  const auto found = Owners().find(sound);
  return found == Owners().end() || found->second.empty() ? nullptr : found->second.back();
}

// The count comes from the file: entries are read while the stream lasts,
// never made ahead by the count, so a damaged count costs nothing.
bool AmbienceList::Read(int handle) {
  using namespace LevelStream;
  m_entries.clear();
  uint32_t count = 0;
  if (!ReadU32(handle, count)) return true;
  for (uint32_t index = 0; index < count; ++index) {
    AmbienceEntry entry;
    if (!ReadString(handle, entry.sound)) break;
    LowerCase(entry.sound);
    for (int32_t* field : {&entry.volume, &entry.pan, &entry.pitch, &entry.probability, &entry.delay}) {
      int32_t value = 0;
      if (ReadI32(handle, value)) *field = value;
    }
    m_entries.emplace(int(index), std::move(entry));
  }
  return true;
}

void AmbienceList::Start(CSoundManagerEx* sounds) {
  if (sounds == nullptr) return;
  for (auto& [index, entry] : m_entries) {
    const char* name = entry.sound.c_str();
    Owners()[entry.sound].push_back(this);
    // A sound that could not be made is not this list's to destroy later.
    entry.created = !sounds->HasSound(name) && sounds->CreateSound(name, name, kAmbientChannel, false, true);
    sounds->SetSoundVolume(name, unsigned(entry.volume));
    sounds->SetSoundPanning(name, entry.pan);
    sounds->SetSoundPitch(name, entry.pitch);
    entry.timer = -1;
  }
}

void AmbienceList::Update(CSoundManagerEx* sounds, int gameTimeMs) {
  if (sounds == nullptr) return;
  for (auto& [index, entry] : m_entries) {
    const char* name = entry.sound.c_str();
    if (GetOwner(entry.sound) != this || sounds->IsSndPlaying(name)) continue;
    if (entry.timer == -1) entry.timer = gameTimeMs;
    // Unsigned, as the delay is: a negative delay never passes.
    if (uint32_t(gameTimeMs) - uint32_t(entry.timer) < uint32_t(entry.delay) * 1000u) continue;
    if (m_random() % kDrawRange <= entry.probability) {
      const bool endless = entry.probability == kSureChance && entry.delay == 0;
      sounds->PlaySound(name, endless ? -1 : 1, endless);
    }
    entry.timer = -1;
  }
}

// Lists stop in the reverse order of their starts (the scene's before the
// decor's), so the top of each owner stack is this list's own entry.
void AmbienceList::Stop(CSoundManagerEx* sounds) {
  if (sounds == nullptr) return;
  for (auto& [index, entry] : m_entries) {
    const auto owners = Owners().find(entry.sound);
    if (owners != Owners().end()) {
      if (!owners->second.empty()) owners->second.pop_back();
      if (owners->second.empty()) Owners().erase(owners);
    }
    if (entry.created) sounds->DestroySound(entry.sound.c_str());
  }
}
