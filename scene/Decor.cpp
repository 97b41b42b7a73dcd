/*
 * Builds a decor from its level record, keeps its scenes by name and runs the current one. Create
 * reads the record, then LoadFrames fills the named frames and cameras from the .db file the
 * record names. Activate makes the sound manager that StartAmbience, UpdateSounds and UnActivate
 * work with. SetCurScene picks the scene that Update and the forwarding calls act on, held in
 * m_curScene together with m_sceneActive. Teardown goes in a fixed order: scene, ambience, sounds,
 * sound manager, and last the scene objects.
 */
#include "scene/Decor.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/Log.h"
#include "core/Core.h"
#include "files/FileManager.h"
#include "render3d/DbScene.h"
#include "render3d/Renderer3D.h"
#include "scene/LevelStream.h"
#include "scene/Scene.h"
#include "sound/SoundManagerEx.h"

namespace {

// Sets up a full-screen camera and lets the .db record place it. On an 800x600 screen the
// projection centre is (400, 300) and the viewport runs from 0 to 799 and 0 to 599, both ends
// included. The field of view is 76 degrees turned into radians, about 1.33, and is set before the
// record is applied; the clipping planes are set after it.
CCamera DecorCamera(const CDbCamera& record) {
  const CCore* core = GetCore();
  const int width = core->GetScreenWidth();
  const int height = core->GetScreenHeight();
  CCamera camera;
  const float centre[2] = {float(width) * 0.5f, float(height) * 0.5f};
  camera.SetProjectionCenter(centre);
  camera.SetViewportRect(CRect{0, 0, width - 1, height - 1});
  camera.SetFieldOfView(float(std::numbers::pi * 76.0 / 180.0), width, height, width, height);
  SetCameraFromDbRecord(record, camera);
  camera.SetNearPlane(50.0f);
  camera.SetFarPlane(50000.0f);
  return camera;
}

}  // namespace

// The end iterator stands for "no current scene". It stays valid while scenes are added to the
// map.
CDecor::CDecor() : m_curScene(m_scenes.end()) {}

CDecor::~CDecor() { DestroyScenes(); }

CDecor::ReadResult CDecor::Create(int handle, std::string& name, CDecor*& decor, CLevel* level) {
  // Made before the first read, so the caller has a decor to delete even when the name cannot be
  // read.
  decor = new CDecor;
  if (!LevelStream::ReadString(handle, name)) return ReadResult::kFailed;
  decor->Init(level, name);
  uint32_t count = 0;
  LevelStream::ReadU32(handle, count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string sceneName;
    CScene* scene = nullptr;
    const CScene::ReadResult read = CScene::Create(handle, sceneName, scene, decor);
    // Holds the scene while its fate is open: each early exit or skip below deletes it.
    std::unique_ptr<CScene> owned(scene);
    if (read == CScene::ReadResult::kUnreadable) {
      LogMessage("Erreur( CDecor \\ Create ) : Erreur lecture scene !\n");
      return ReadResult::kFailed;
    }
    // A scene that was read but could not be made is left out; the decor's
    // other scenes still load.
    if (read == CScene::ReadResult::kRefused) continue;
    if (!decor->AddScene(sceneName, owned.get())) {
      LogMessage("Erreur( CDecor \\ Create ) : Erreur ajout scene -> decor !\n");
      return ReadResult::kFailed;
    }
    // The map owns the scene by now; letting go here prevents a second delete.
    owned.release();
  }
  decor->m_ambience.Read(handle);
  // The .db name closes the record: a stream that ends before it is cut short.
  if (!LevelStream::ReadString(handle, decor->m_dbName)) return ReadResult::kFailed;
  // The result is not checked: a decor whose .db cannot be read still loads, without frames.
  decor->LoadFrames();
  return ReadResult::kRead;
}

bool CDecor::Init(CLevel* level, const std::string& name) {
  m_level = level;
  m_name = name;
  return true;
}

// Ownership passes only on success: the name is checked before the unique_ptr is made, so a
// refused scene still belongs to the caller.
bool CDecor::AddScene(const std::string& name, CScene* scene) {
  if (m_scenes.count(name) != 0) {
    LogMessage("Erreur( CDecor \\ AddScene ) : Erreur scene %s existant !", name.c_str());
    return false;
  }
  m_scenes.emplace(name, std::unique_ptr<CScene>(scene));
  return true;
}

CScene* CDecor::FindScene(const std::string& name) const {
  const auto found = m_scenes.find(name);
  return found == m_scenes.end() ? nullptr : found->second.get();
}

CScene* CDecor::GetCurScene() const { return m_curScene == m_scenes.end() ? nullptr : m_curScene->second.get(); }

CScene* CDecor::ActiveScene() const { return m_sceneActive ? GetCurScene() : nullptr; }

// The name is looked up first, so an unknown one leaves the current scene running. The old scene
// is shut down before the iterator moves, and the new one is already current when its Activate
// runs.
bool CDecor::SetCurScene(const std::string& name) {
  const auto found = m_scenes.find(name);
  if (found == m_scenes.end()) {
    LogMessage("Erreur( CDecor \\ SetCurScene ) : Erreur scene %s inexistant !", name.c_str());
    return false;
  }
  if (CScene* previous = ActiveScene()) previous->UnActivate();
  m_curScene = found;
  m_sceneActive = true;
  found->second->Activate();
  return true;
}

void CDecor::Activate() {
  // A second activation in a row must unregister the old manager from the core before a new one
  // takes its place.
  ReleaseSoundManager();
  m_soundManager = std::make_unique<CSoundManagerEx>();
  GetCore()->RegisterSoundManager(m_soundManager.get());
  m_ambienceStarted = false;
}

// Everything that uses the sound manager is stopped before it is destroyed. m_curScene and
// m_sceneActive are left as they are, so the scene stays the current one.
void CDecor::UnActivate() {
  if (CScene* scene = ActiveScene()) scene->UnActivate();
  if (m_ambienceStarted) {
    m_ambience.Stop(m_soundManager.get());
    m_ambienceStarted = false;
  }
  if (m_soundManager != nullptr) {
    for (const auto& [name, file] : m_soundNames) m_soundManager->DestroySound(name.c_str());
  }
  ReleaseSoundManager();
}

void CDecor::ReleaseSoundManager() {
  if (m_soundManager == nullptr) return;
  // The core is told while the object still exists, so it is not left with a dangling pointer.
  GetCore()->UnRegisterSoundManager(m_soundManager.get());
  m_soundManager.reset();
}

void CDecor::StartAmbience() {
  if (m_ambienceStarted) return;
  m_ambience.Start(m_soundManager.get());
  m_ambienceStarted = true;
}

void CDecor::DestroyScenes() {
  UnActivate();
  // Reset before the map is cleared, because clearing invalidates an iterator to a scene.
  m_curScene = m_scenes.end();
  m_sceneActive = false;
  m_scenes.clear();
}

void CDecor::Update(int gameTimeMs) {
  CScene* scene = ActiveScene();
  if (scene == nullptr) {
    LogMessage("Erreur( CDecor \\ Update ) : Erreur iterateur de scene invalide !\n");
    return;
  }
  // The scene has its own active flag: after UnActiveCurScene it is no longer updated here, but
  // the decor's sounds go on.
  if (scene->IsActive()) scene->Update(gameTimeMs);
  UpdateSounds(gameTimeMs);
}

void CDecor::UpdateSounds(int gameTimeMs) {
  if (m_soundManager == nullptr) return;
  m_soundManager->Update(gameTimeMs);
  m_ambience.Update(m_soundManager.get(), gameTimeMs);
}

bool CDecor::LoadFrames() {
  m_frames.clear();
  CDbScene db;
  if (!ReadDbFile(m_dbName, db)) {
    LogMessage("Erreur( CDecor \\ LoadFrames ) : probleme de chargement de db !\n");
    return false;
  }
  for (const auto& [name, node] : db.hierarchy) {
    // Each frame is built in place in the map as a child of the root frame, from the node's
    // position, rotation and scale.
    m_frames.emplace(std::piecewise_construct, std::forward_as_tuple(name),
                     std::forward_as_tuple(CFrame3D::Root(), node.position, node.rotation, node.scale));
  }
  for (const auto& [name, record] : db.cameras) m_cameras.push_back(DecorCamera(record));
  LoadScene3D();
  return true;
}

// The renderer keeps the decor's 3D scene under the .db name, once for all
// the times the level is read.
void CDecor::LoadScene3D() const {
  CRenderer3D* renderer = GetCore()->GetRenderer();
  if (renderer == nullptr || renderer->FindScene(m_dbName) != nullptr) return;
  if (renderer->LoadScene(m_dbName, "db\\" + m_dbName + ".db") == nullptr) {
    LogMessage("3D scene %s not loaded", m_dbName.c_str());
  }
}

bool CDecor::GetFrame(const std::string& name, CFrame3D& frame) const {
  const auto found = m_frames.find(name);
  frame = found != m_frames.end() ? found->second : CFrame3D();
  return found != m_frames.end();
}

bool CDecor::GetWarpFrame(const std::string& sceneName, CFrame3D& frame) const {
  int number = 0;
  // A name that does not match, or an empty one, falls back to 0. The padding is a minimum width:
  // "Warp_12" gives "warp012" and "Warp_1234" gives "warp1234".
  if (std::sscanf(sceneName.c_str(), "Warp_%d", &number) != 1) number = 0;
  char frameName[32];
  std::snprintf(frameName, sizeof frameName, "warp%03d", number);
  return GetFrame(frameName, frame);
}

bool CDecor::GetCurWarpFrame(CFrame3D& frame) {
  const char* scene = GetCore()->GetCurSceneName();
  return GetWarpFrame(scene != nullptr ? scene : "", frame);
}

// The forwarding operations act on the current scene when one is marked
// active, and otherwise log their line and answer false.
template <class Act>
bool CDecor::ForwardToScene(const char* missingLine, Act act) {
  CScene* scene = ActiveScene();
  if (scene == nullptr) {
    // Passed as an argument, so the text is never read as a format string.
    LogMessage("%s", missingLine);
    return false;
  }
  act(*scene);
  return true;
}

// The answer is the scene's own from View; it stays false when no scene is active.
bool CDecor::SetView(const std::string& viewName, int smooth) {
  bool result = false;
  ForwardToScene("Erreur( CDecor \\ CDecor ) : Erreur iterateur de scene invalide !\n",
                 [&](CScene& scene) { result = scene.View(viewName, smooth); });
  return result;
}

void CDecor::SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView) {
  ForwardToScene("Erreur( CDecor \\ SetCurCamera ) : Erreur iterateur de scene invalide !\n",
                 [&](CScene& scene) { scene.SetCamera(rotation, position, fieldOfView); });
}

// Without an active scene the three outputs keep the values the caller gave them.
void CDecor::GetCurCamera(CQuaternion& rotation, C3DVector& position, float& fieldOfView) {
  ForwardToScene("Erreur( CDecor \\ GetCurSceneName ) : Erreur iterateur de scene invalide !\n",
                 [&](CScene& scene) { scene.GetCamera(rotation, position, fieldOfView); });
}

bool CDecor::ActiveCurScene() {
  return ForwardToScene("Erreur( CDecor \\ ActiveCurScene ) : Erreur iterateur de scene invalide !\n",
                        [](CScene& scene) { scene.Activate(); });
}

bool CDecor::UnActiveCurScene() {
  return ForwardToScene("Erreur( CDecor \\ UnActiveCurScene ) : Erreur iterateur de scene invalide !\n",
                        [](CScene& scene) { scene.UnActivate(); });
}

bool CDecor::ReadDbFile(const std::string& name, CDbScene& db) {
  CFileManager& files = GetCore()->GetFileManager();
  int handle = -1;
  if (!files.Open(handle, ("db\\" + name + ".db").c_str(), "rb")) return false;
  const int size = files.GetFileSize(handle);
  // A negative size becomes 0, since converting it to size_t would ask for a huge buffer.
  std::vector<uint8_t> bytes(size_t(std::max(size, 0)));
  // A short read counts as a failure, but the file is closed either way before the result is
  // judged.
  const bool read = files.Read(handle, bytes.data(), int(bytes.size())) == int(bytes.size());
  files.Close(handle);
  // A scene of an unknown version or a damaged one is refused by the
  // reader without throwing: the decor then simply has no frames.
  return read && db.Read(bytes);
}
