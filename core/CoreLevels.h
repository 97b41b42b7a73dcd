#pragma once

#include <map>
#include <memory>
#include <string>

class CDecor;
class CLevel;
class CScene;
class C3DVector;
class CQuaternion;

// The loaded levels by name and the current one, with the level a switch
// left behind (deactivated at the next main-loop step) and the level marked
// for destruction.
class CCoreLevels {
 public:
  CCoreLevels();
  ~CCoreLevels();
  CCoreLevels(const CCoreLevels&) = delete;
  CCoreLevels& operator=(const CCoreLevels&) = delete;

  // Loads a level file; a loaded level of the same name goes first.
  void Load(const std::string& file);
  // Makes a loaded level current; the one it replaces waits to be deactivated.
  bool Select(const std::string& name);
  bool SelectDecor(const std::string& name);
  bool SelectScene(const std::string& name);
  bool SelectView(const std::string& name, bool immediate);
  // Gives the current level's camera that view; logged without a level.
  void SetCamera(const CQuaternion& rotation, const C3DVector& translation, float fieldOfView);
  // The current scene's camera goes where the decor's current warp frame is.
  void PlaceSceneCamera();

  // Marks a loaded level for destruction and destroys it while a level is
  // current; an unknown name is logged.
  void Destroy(const std::string& name);
  // From now on every level is marked.
  void MarkAll() { m_levelToDestroy.clear(); }
  // Destroys the marked level, or every level when none is named.
  void DestroyMarked();

  CLevel* Find(const std::string& name) const;
  size_t GetCount() const { return m_levels.size(); }
  bool IsCurrent() const { return m_current != m_levels.end(); }
  CLevel* GetCurrent() const { return IsCurrent() ? m_current->second.get() : nullptr; }
  CLevel* GetLevelToDeactivate() const { return m_levelToDeactivate; }
  void ClearLevelToDeactivate() { m_levelToDeactivate = nullptr; }

  const char* GetCurLevelName() const;
  const char* GetCurLevelFileName() const;
  const char* GetCurDecorName() const;
  const char* GetCurSceneName() const;
  CDecor* GetCurDecor() const;
  CScene* GetCurScene() const;

 private:
  using LevelMap = std::map<std::string, std::unique_ptr<CLevel>>;

  void Forget(const CLevel* level);

  LevelMap m_levels;
  LevelMap::iterator m_current;
  CLevel* m_levelToDeactivate = nullptr;  // one of m_levels
  std::string m_levelToDestroy;           // empty: every level
};
