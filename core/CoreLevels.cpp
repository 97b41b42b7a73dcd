// Levels, decors and scenes: loading, selection, destruction, the switch the
// main-loop step performs, screen transitions and the zone sequence.
#include "base/Log.h"
#include "core/Core.h"
#include "math3d/Frame3D.h"
#include "scene/Decor.h"
#include "scene/Level.h"
#include "scene/Scene.h"
#include "scene/Transition.h"

namespace {

// States of the zone sequence.
enum ZoneGotoState {
  kTurnView = 0,
  kWaitViewStable = 5,
  kSwitch = 7,
  kPlayMovie = 10,
  kWaitMovieEnd = 15,
  kFinish = 20,
};

}  // namespace

CLevel* CCore::GetCurLevel() const { return m_levelCurrent ? m_curLevel->second.get() : nullptr; }

CLevel* CCore::FindLevel(const std::string& name) const {
  const auto found = m_levels.find(name);
  return found == m_levels.end() ? nullptr : found->second.get();
}

void CCore::LoadLevel(const std::string& file) {
  std::string name;
  CLevel* level = nullptr;
  if (!CLevel::Load(file, name, level)) {
    LogMessage("Erreur( CCore \\ LoadLevel ) : Erreur lecture level %s. !", file.c_str());
    return;
  }
  if (m_levels.count(name) != 0) {
    m_levelToDestroy = name;
    DestroyLevels();
  }
  m_levels.emplace(name, std::unique_ptr<CLevel>(level));
}

bool CCore::SetCurLevel(const std::string& name) {
  const auto found = m_levels.find(name);
  if (found == m_levels.end()) {
    LogMessage("Erreur( CCore \\ SetCurLevel ) : Erreur Level %s introuvable !", name.c_str());
    return false;
  }
  if (m_levelCurrent) m_levelToDeactivate = m_curLevel->second.get();
  m_curLevel = found;
  m_levelCurrent = true;
  return true;
}

void CCore::RequestStateLevel(const std::string& decor, const std::string& scene,
                              const std::string& view) {
  RememberLastPlace();
  m_switchPending = true;
  m_pendingDecor = decor;
  m_pendingScene = scene;
  m_pendingViewName = view;
}

void CCore::RememberLastPlace() {
  // A level made current a moment ago has no decor yet: the place it
  // replaced was remembered before it became current.
  const CLevel* level = GetCurLevel();
  const CDecor* decor = level != nullptr && level->IsActive() ? level->GetCurDecor() : nullptr;
  if (decor == nullptr) return;
  const CScene* scene = decor->IsActive() ? decor->GetCurScene() : nullptr;
  m_lastDecor = decor->GetName();
  m_lastScene = scene != nullptr ? scene->GetName() : std::string();
}

bool CCore::SetCurDecor(const std::string& name) {
  if (!m_levelCurrent) {
    LogMessage("Erreur( CCore \\ SetCurLevel ) : Erreur iterateur de level invalide !\n");
    return false;
  }
  return m_curLevel->second->SetCurDecor(name);
}

bool CCore::SetCurScene(const std::string& name) {
  return m_levelCurrent && m_curLevel->second->SetCurScene(name);
}

bool CCore::SetCameraView(const std::string& name, bool immediate) {
  if (!immediate) StartTransition(20);
  return m_levelCurrent && m_curLevel->second->SetView(name, immediate);
}

void CCore::DestroyLevel(const std::string& name) {
  if (m_levels.count(name) == 0) {
    LogMessage("Erreur( CCore \\ DestroyLevel ) : Erreur handle curseur invalide !\n");
    return;
  }
  m_levelToDestroy = name;
  if (m_levelCurrent) DestroyLevels();
}

void CCore::DestroyLevels() {
  m_destroyingLevels = true;
  if (!m_levelToDestroy.empty()) {
    const auto found = m_levels.find(m_levelToDestroy);
    if (found != m_levels.end()) {
      if (m_levelCurrent && m_curLevel == found) {
        m_levelCurrent = false;
        m_curLevel = m_levels.end();
      }
      CLevel* level = found->second.get();
      level->UnActivate();
      level->DestroyDecors();
      ForgetLevel(level);
      m_levels.erase(found);
    }
  } else {
    // As for a single level: the current one stops being current before it
    // goes, so nothing reaches it through the core while it is deleted.
    m_levelCurrent = false;
    m_curLevel = m_levels.end();
    for (auto& [name, level] : m_levels) {
      level->UnActivate();
      ForgetLevel(level.get());
    }
    m_levels.clear();
  }
  m_destroyingLevels = false;
}

void CCore::ForgetLevel(const CLevel* level) {
  // The level waiting to be deactivated may be the one going away (a level
  // file loaded again under the current level's name, commands 6 and 7).
  if (m_levelToDeactivate == level) m_levelToDeactivate = nullptr;
}

int CCore::MainLoop() {
  if (m_levelToDeactivate != nullptr) {
    m_levelToDeactivate->UnActivate();
    m_levelToDeactivate = nullptr;
    return 1;
  }
  if (m_restoreWarpState) {
    RestoreWarpState();
    m_restoreWarpState = false;
    return 1;
  }
  if (m_switchPending) {
    SetCurDecor(m_pendingDecor);
    SetCurScene(m_pendingScene);
    if (m_restoreOrientation) {
      RestoreOrientation();
      m_viewPending = false;
      ApplyPendingView();
    } else if (!m_pendingViewName.empty()) {
      SetCameraView(m_pendingViewName, false);
    }
    m_restoreOrientation = false;
    StartTransition(1);
    PlaceSceneCamera();
  }
  if (m_viewPending) {
    StartTransition(5);
    ApplyPendingView();
  }
  if (!m_switchPending && !m_viewPending) return 0;
  m_switchPending = false;
  m_viewPending = false;
  return 1;
}

void CCore::ApplyPendingView() {
  if (!m_levelCurrent) {
    LogMessage("Erreur( CCore \\ MainLoop ) : Erreur pas de level courant.\n");
    return;
  }
  const auto& [qx, qy, qz, qw] = m_pendingRotation;
  const auto& [tx, ty, tz] = m_pendingTranslation;
  m_curLevel->second->SetCurCamera(CQuaternion(qx, qy, qz, qw), C3DVector(tx, ty, tz), m_pendingFieldOfView);
}

void CCore::PlaceSceneCamera() {
  CDecor* decor = GetCurDecorPtr();
  CScene* scene = decor != nullptr ? GetCurScenePtr() : nullptr;
  CFrame3D* camera = scene != nullptr ? scene->GetViewFrame() : nullptr;
  if (camera == nullptr) return;
  CFrame3D warpFrame;
  if (decor->GetCurWarpFrame(warpFrame)) {
    camera->SetPosition(CFrame3D::Root(), warpFrame.GetPosition(CFrame3D::Root()));
  }
}

void CCore::SetPendingView(const std::array<float, 4>& rotation,
                           const std::array<float, 3>& translation, float fieldOfView) {
  m_pendingRotation = rotation;
  m_pendingTranslation = translation;
  m_pendingFieldOfView = fieldOfView;
  m_viewPending = true;
}

void CCore::StartTransition(int type) {
  m_transition = CreateTransition(type);
  if (m_transition != nullptr) m_transition->Start();
}

void CCore::EndTransition() {
  if (m_transition == nullptr) return;
  CScreenTransition* transition = m_transition;
  transition->End();
  m_transition = nullptr;
  ReleaseTransition(transition);
}

bool CCore::SetStateTransition(bool running) {
  if (m_transition != nullptr) m_transition->SetState(running);
  return true;
}

void CCore::StartZoneGoto(const std::string& decor, const std::string& scene,
                          const std::string& view, const std::string& video,
                          const std::string& turnToView) {
  m_zoneDecor = decor;
  m_zoneScene = scene;
  m_zoneView = view;
  m_zoneVideo = video;
  m_zoneTurnToView = turnToView;
  m_zoneGotoRunning = true;
}

int CCore::ZoneGotoStep() {
  if (!m_zoneGotoRunning) return 0;
  switch (m_zoneGotoState) {
    case kTurnView:
      if (CScene* scene = GetCurScenePtr()) scene->View(m_zoneTurnToView, 1);
      m_zoneGotoState = kWaitViewStable;
      break;
    case kWaitViewStable: {
      // Without a scene there is no view to wait for.
      const CScene* scene = GetCurScenePtr();
      if (scene == nullptr || scene->IsViewStable()) m_zoneGotoState = kSwitch;
      break;
    }
    case kSwitch:
      RequestStateLevel(m_zoneDecor, m_zoneScene, m_zoneView);
      m_zoneGotoState = kPlayMovie;
      break;
    case kPlayMovie:
      QueuePlayVideo(m_zoneVideo, -1, -1, -1, -1, "");
      m_zoneGotoState = kWaitMovieEnd;
      break;
    case kWaitMovieEnd:
      if (!m_videoPlaying) m_zoneGotoState = kFinish;
      break;
    default:
      m_zoneGotoState = kTurnView;
      m_zoneGotoRunning = false;
      break;
  }
  return 0;
}

const char* CCore::GetCurLevelName() const {
  if (!m_levelCurrent) {
    LogMessage("Erreur( CCore \\ GetCurLevelName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  return m_curLevel->second->GetName().c_str();
}

const char* CCore::GetCurLevelFileName() const {
  if (!m_levelCurrent) {
    LogMessage("Erreur( CCore \\ GetCurLevelFileName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  return m_curLevel->second->GetFileName().c_str();
}

const char* CCore::GetCurDecorName() const {
  if (!m_levelCurrent) {
    LogMessage("Erreur( CCore \\ GetCurDecorName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  const CLevel* level = m_curLevel->second.get();
  const CDecor* decor = level->IsActive() ? level->GetCurDecor() : nullptr;
  return decor != nullptr ? decor->GetName().c_str() : nullptr;
}

const char* CCore::GetCurSceneName() const {
  if (!m_levelCurrent) {
    LogMessage("Erreur( CCore \\ GetCurSceneName ) : Erreur curlevel invalide !\n");
    return nullptr;
  }
  const CLevel* level = m_curLevel->second.get();
  const CDecor* decor = level->IsActive() ? level->GetCurDecor() : nullptr;
  const CScene* scene = decor != nullptr && decor->IsActive() ? decor->GetCurScene() : nullptr;
  return scene != nullptr ? scene->GetName().c_str() : nullptr;
}

CDecor* CCore::GetCurDecorPtr() const {
  return m_levelCurrent ? m_curLevel->second->GetCurDecor() : nullptr;
}

CScene* CCore::GetCurScenePtr() const {
  if (!m_levelCurrent) return nullptr;
  const CLevel* level = m_curLevel->second.get();
  const CDecor* decor = level->IsActive() ? level->GetCurDecor() : nullptr;
  if (decor == nullptr) return nullptr;
  if (!decor->IsActive() || decor->GetCurScene() == nullptr) {
    LogMessage("Erreur( CDecor \\ GetCurScenePtr ) : Erreur iterateur de scene invalide !\n");
    return nullptr;
  }
  return decor->GetCurScene();
}
