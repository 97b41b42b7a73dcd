#pragma once

#include <map>
#include <memory>

class CSoundManagerEx;

// Every sound manager of the running game (the core's own, the interfaces',
// the menu's, the decors'), registered so that a volume or a stop reaches
// them all; the core's own one is kept here.
class CSoundManagers {
 public:
  CSoundManagers();
  ~CSoundManagers();
  CSoundManagers(const CSoundManagers&) = delete;
  CSoundManagers& operator=(const CSoundManagers&) = delete;

  // The core's own manager, registered; one it replaces goes.
  void SetOwn(std::unique_ptr<CSoundManagerEx> manager);
  CSoundManagerEx* GetOwn() const { return m_own.get(); }
  // Unregisters and deletes the core's own manager.
  void DeleteOwn();

  void Register(CSoundManagerEx* manager);
  // False, logged, for a manager that is not registered.
  bool UnRegister(CSoundManagerEx* manager);
  void SetVolumeSfx(float volume);
  void SetVolumeVoice(float volume);
  void SetVolumeAmbient(float volume);
  void SetVolumeSfx3d(float volume);
  void StopAllSounds();

 private:
  std::unique_ptr<CSoundManagerEx> m_own;
  std::map<CSoundManagerEx*, int> m_registered;
};
