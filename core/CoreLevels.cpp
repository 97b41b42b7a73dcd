/*
 * Owns the loaded levels, keyed by the name CLevel::Load gives back, and follows which one is
 * current. Load adds a level, Select makes it current, and the decor, scene, view and camera calls
 * act through it. The level a switch leaves stays loaded and waits for the core's main loop to
 * deactivate it. DestroyMarked removes levels by the name in m_levelToDestroy and must reset the
 * current iterator and the waiting pointer, since both refer into the map.
 */
#include "core/CoreLevels.h"

#include "base/Log.h"
#include "math3d/3DVector.h"
#include "math3d/Frame3D.h"
#include "math3d/Quaternion.h"
#include "scene/Decor.h"
#include "scene/Level.h"
#include "scene/Scene.h"

// The end iterator stands for no current level. m_levels is declared before m_current, so the map
// exists when its end is taken.
CCoreLevels::CCoreLevels() : m_current(m_levels.end()) {}

CCoreLevels::~CCoreLevels() = default;

// The file is read before anything is removed, so a failed read leaves the loaded levels as they
// were.
void CCoreLevels::Load(const std::string& file) {
  std::string name;
  CLevel* level = nullptr;
  if (!CLevel::Load(file, name, level)) {
    LogMessage("Erreur( CCore \\ LoadLevel ) : Erreur lecture level %s. !", file.c_str());
    return;
  }
  // emplace does not replace an existing key, so the old level must go first. If it was the
  // current one, no level is current until the next Select.
  if (m_levels.count(name) != 0) {
    m_levelToDestroy = name;
    DestroyMarked();
  }
  m_levels.emplace(name, std::unique_ptr<CLevel>(level));
}

// An unknown name leaves the current level in place. Selecting B while A is current makes B
// current at once and leaves A waiting in m_levelToDeactivate.
bool CCoreLevels::Select(const std::string& name) {
  const auto found = m_levels.find(name);
  if (found == m_levels.end()) {
    LogMessage("Erreur( CCore \\ SetCurLevel ) : Erreur Level %s introuvable !", name.c_str());
    return false;
  }
  if (IsCurrent()) m_levelToDeactivate = m_current->second.get();
  m_current = found;
  return true;
}

bool CCoreLevels::SelectDecor(const std::string& name) {
  if (!IsCurrent()) {
    LogMessage("Erreur( CCore \\ SetCurLevel ) : Erreur iterateur de level invalide !\n");
    return false;
  }
  return m_current->second->SetCurDecor(name);
}

bool CCoreLevels::SelectScene(const std::string& name) { return IsCurrent() && m_current->second->SetCurScene(name); }

bool CCoreLevels::SelectView(const std::string& name, bool immediate) {
  return IsCurrent() && m_current->second->SetView(name, immediate);
}

void CCoreLevels::SetCamera(const CQuaternion& rotation, const C3DVector& translation, float fieldOfView) {
  if (!IsCurrent()) {
    LogMessage("Erreur( CCore \\ MainLoop ) : Erreur pas de level courant.\n");
    return;
  }
  m_current->second->SetCurCamera(rotation, translation, fieldOfView);
}

void CCoreLevels::PlaceSceneCamera() {
  CDecor* decor = GetCurDecor();
  CScene* scene = decor != nullptr ? GetCurScene() : nullptr;
  CFrame3D* camera = scene != nullptr ? scene->GetViewFrame() : nullptr;
  if (camera == nullptr) return;
  CFrame3D warpFrame;
  // Only the position is taken, in root coordinates, so the camera's rotation is not set here;
  // without a current warp frame the camera stays put.
  if (decor->GetCurWarpFrame(warpFrame)) {
    camera->SetPosition(CFrame3D::Root(), warpFrame.GetPosition(CFrame3D::Root()));
  }
}

void CCoreLevels::Destroy(const std::string& name) {
  if (m_levels.count(name) == 0) {
    LogMessage("Erreur( CCore \\ DestroyLevel ) : Erreur handle curseur invalide !\n");
    return;
  }
  m_levelToDestroy = name;
  // The test is for some current level, not for the named one. Without any, the name is only
  // marked, and the level goes at a later DestroyMarked.
  if (IsCurrent()) DestroyMarked();
}

void CCoreLevels::DestroyMarked() {
  if (!m_levelToDestroy.empty()) {
    const auto found = m_levels.find(m_levelToDestroy);
    // The name stays set after its level is gone, so a second call stops here instead of
    // destroying every level, as an empty name would.
    if (found == m_levels.end()) return;
    if (m_current == found) m_current = m_levels.end();
    CLevel* level = found->second.get();
    level->UnActivate();
    level->DestroyDecors();
    Forget(level);
    m_levels.erase(found);
    return;
  }
  // As for a single level: the current one stops being current before it
  // goes, so nothing reaches it through the core while it is deleted.
  m_current = m_levels.end();
  for (auto& [name, level] : m_levels) {
    level->UnActivate();
    Forget(level.get());
  }
  m_levels.clear();
  m_current = m_levels.end();
}

void CCoreLevels::Forget(const CLevel* level) {
  // The level waiting to be deactivated may be the one going away (a level
  // file loaded again under the current level's name, commands 6 and 7).
  if (m_levelToDeactivate == level) m_levelToDeactivate = nullptr;
}

CLevel* CCoreLevels::Find(const std::string& name) const {
  const auto found = m_levels.find(name);
  return found == m_levels.end() ? nullptr : found->second.get();
}

const char* CCoreLevels::GetCurLevelName() const {
  if (!IsCurrent()) {
    LogMessage("Erreur( CCore \\ GetCurLevelName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  return m_current->second->GetName().c_str();
}

const char* CCoreLevels::GetCurLevelFileName() const {
  if (!IsCurrent()) {
    LogMessage("Erreur( CCore \\ GetCurLevelFileName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  return m_current->second->GetFileName().c_str();
}

const char* CCoreLevels::GetCurDecorName() const {
  if (!IsCurrent()) {
    LogMessage("Erreur( CCore \\ GetCurDecorName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  const CLevel* level = m_current->second.get();
  const CDecor* decor = level->IsActive() ? level->GetCurDecor() : nullptr;
  return decor != nullptr ? decor->GetName().c_str() : nullptr;
}

const char* CCoreLevels::GetCurSceneName() const {
  if (!IsCurrent()) {
    LogMessage("Erreur( CCore \\ GetCurSceneName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  const CLevel* level = m_current->second.get();
  const CDecor* decor = level->IsActive() ? level->GetCurDecor() : nullptr;
  const CScene* scene = decor != nullptr && decor->IsActive() ? decor->GetCurScene() : nullptr;
  return scene != nullptr ? scene->GetName().c_str() : nullptr;
}

// Does not ask whether the level is active, unlike GetCurDecorName, so the two can differ while
// the level is inactive.
CDecor* CCoreLevels::GetCurDecor() const { return IsCurrent() ? m_current->second->GetCurDecor() : nullptr; }

CScene* CCoreLevels::GetCurScene() const {
  if (!IsCurrent()) return nullptr;
  const CLevel* level = m_current->second.get();
  const CDecor* decor = level->IsActive() ? level->GetCurDecor() : nullptr;
  if (decor == nullptr) return nullptr;
  // A missing or inactive level and a missing decor give null quietly; only a decor that is
  // inactive or has no scene is logged.
  if (!decor->IsActive() || decor->GetCurScene() == nullptr) {
    LogMessage("Erreur( CDecor \\ GetCurScenePtr ) : Erreur iterateur de scene invalide !\n");
    return nullptr;
  }
  return decor->GetCurScene();
}
