#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math3d/Camera.h"
#include "math3d/Frame3D.h"
#include "scene/AmbienceList.h"

class CDbScene;
class CLevel;
class CScene;
class CSoundManagerEx;

// Where a sprite-world figure stood in its animation when its scene was
// left, by the figure's entity code.
struct SpwSavedState {
  std::string animation;
  int32_t frameOffset = -1;
  int32_t loopsDone = 1;
  int32_t segment = 2;
  bool visible = true;
};

// A named set of scenes inside a level that share one sound manager (made
// while the decor is active), one ambience, the named frames and cameras of
// one .db file, and the names of the sounds its scenes keep loaded. The
// engine core updates the current decor once per frame. Main thread only.
class CDecor {
 public:
  CDecor();
  virtual ~CDecor();
  CDecor(const CDecor&) = delete;
  CDecor& operator=(const CDecor&) = delete;

  enum class ReadResult { kRead, kFailed };
  // Reads one decor record. Scenes that are read but cannot be made are
  // logged and left out; an unreadable record or a scene name given twice
  // fails.
  // `decor` is the new decor in both cases (the caller owns it).
  static ReadResult Create(int handle, std::string& name, CDecor*& decor, CLevel* level);

  bool Init(CLevel* level, const std::string& name);
  // Files a scene under its name (owned from then on); false with a message
  // for a name already present.
  bool AddScene(const std::string& name, CScene* scene);
  CScene* FindScene(const std::string& name) const;
  bool SetCurScene(const std::string& name);
  void Activate();
  void UnActivate();
  void DestroyScenes();
  // Starts the decor ambience once per activation of the decor.
  void StartAmbience();

  virtual const std::string& GetName() const { return m_name; }
  // A scene has been made current (and not replaced since).
  virtual bool IsActive() const { return m_sceneActive; }
  virtual CScene* GetCurScene() const;
  // The current scene's update, then the decor's sounds.
  virtual void Update(int gameTimeMs);
  // The sound manager and the decor ambience at the core's game time.
  virtual void UpdateSounds(int gameTimeMs);
  // The frame named after the core's current panorama scene ("Warp_7" ->
  // "warp007"); identity and false when the .db has none.
  virtual bool GetCurWarpFrame(CFrame3D& frame);

  bool LoadFrames();
  // Reads "db\" + name + ".db" through the file manager; false when it
  // cannot be read or the reader refuses it.
  static bool ReadDbFile(const std::string& name, CDbScene& db);
  bool GetFrame(const std::string& name, CFrame3D& frame) const;
  // The frame of a panorama scene: "Warp_7" -> "warp007"; a name without a
  // number takes "warp000".
  bool GetWarpFrame(const std::string& sceneName, CFrame3D& frame) const;
  const std::vector<CCamera>& GetCameras() const { return m_cameras; }
  bool SetView(const std::string& viewName, int smooth);
  void SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView);
  void GetCurCamera(CQuaternion& rotation, C3DVector& position, float& fieldOfView);
  bool ActiveCurScene();
  bool UnActiveCurScene();

  CSoundManagerEx* GetSoundManager() const { return m_soundManager.get(); }
  // Names of the sounds loaded into the sound manager for the scenes.
  std::map<std::string, std::string>& GetSoundNames() { return m_soundNames; }
  const std::string& GetDbName() const { return m_dbName; }
  std::map<std::string, SpwSavedState>& GetSpwStates() { return m_spwStates; }

 private:
  using SceneMap = std::map<std::string, std::unique_ptr<CScene>>;
  // The current scene when one is marked active, else null.
  CScene* ActiveScene() const;
  template <class Act>
  bool ForwardToScene(const char* missingLine, Act act);
  void ReleaseSoundManager();
  void LoadScene3D() const;

  std::map<std::string, std::string> m_soundNames;
  CLevel* m_level = nullptr;
  SceneMap m_scenes;
  SceneMap::iterator m_curScene;
  bool m_sceneActive = false;
  std::unique_ptr<CSoundManagerEx> m_soundManager;
  std::string m_name;
  AmbienceList m_ambience;
  bool m_ambienceStarted = false;
  std::string m_dbName;
  std::map<std::string, CFrame3D> m_frames;
  std::map<std::string, SpwSavedState> m_spwStates;
  std::vector<CCamera> m_cameras;
};
