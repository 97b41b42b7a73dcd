/*
 * Passes each volume change or stop to every registered manager. The managers are the keys of a
 * map whose values are unused, so registering one twice has no further effect. Only the own
 * manager is owned; any other must be unregistered before it is deleted, or the loops would call
 * through a dangling pointer.
 */
#include "core/SoundManagers.h"

#include "base/Log.h"
#include "sound/SoundManagerEx.h"

CSoundManagers::CSoundManagers() = default;

CSoundManagers::~CSoundManagers() = default;

void CSoundManagers::SetOwn(std::unique_ptr<CSoundManagerEx> manager) {
  DeleteOwn();
  m_own = std::move(manager);
  Register(m_own.get());
}

void CSoundManagers::DeleteOwn() {
  // Erased first, so the map never holds a deleted manager; without an own manager there is no
  // null key to find.
  m_registered.erase(m_own.get());
  m_own.reset();
}

void CSoundManagers::Register(CSoundManagerEx* manager) {
  if (manager != nullptr) m_registered.emplace(manager, 0);
}

bool CSoundManagers::UnRegister(CSoundManagerEx* manager) {
  if (m_registered.erase(manager) == 0) {
    LogMessage("Erreur( CCore \\ UnRegisterSoundManager ) : Sound manager introuvable !\n");
    return false;
  }
  return true;
}

void CSoundManagers::SetVolumeSfx(float volume) {
  for (auto& [manager, unused] : m_registered) manager->SetSfxVolume(volume);
}

void CSoundManagers::SetVolumeVoice(float volume) {
  for (auto& [manager, unused] : m_registered) manager->SetVoiceVolume(volume);
}

void CSoundManagers::SetVolumeAmbient(float volume) {
  for (auto& [manager, unused] : m_registered) manager->SetAmbientVolume(volume);
}

void CSoundManagers::SetVolumeSfx3d(float volume) {
  for (auto& [manager, unused] : m_registered) manager->SetSfx3dVolume(volume);
}

void CSoundManagers::StopAllSounds() {
  for (auto& [manager, unused] : m_registered) manager->StopAllSounds();
}
