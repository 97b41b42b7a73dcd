#pragma once

#include <map>
#include <memory>
#include <string>

#include "math3d/3DVector.h"
#include "math3d/Quaternion.h"

class CDecor;

// A level read from a level file: its decors, each with its scenes. The
// engine core keeps the loaded levels by name and one current level, and
// drives them through the virtual operations below. At most one decor of a
// level is active at a time. Main thread only.
class CLevel {
 public:
  // Reads a level file; true with the level's own name and the new level.
  using Loader = bool (*)(const std::string& file, std::string& name, CLevel*& level);

  CLevel();
  virtual ~CLevel();
  CLevel(const CLevel&) = delete;
  CLevel& operator=(const CLevel&) = delete;

  // Reads a level file through the file manager; on false `level` is null
  // and nothing is kept. Tests may put another loader in its place.
  static bool Load(const std::string& file, std::string& name, CLevel*& level);
  static void SetLoader(Loader loader) { s_loader = loader; }

  bool Init(const std::string& file, const std::string& name);
  // Files a decor under its name (owned from then on); false, without a
  // message, for a name already present.
  bool AddDecor(const std::string& name, CDecor* decor);
  CDecor* FindDecor(const std::string& name) const;

  virtual const std::string& GetName() const { return m_name; }
  virtual const std::string& GetFileName() const { return m_fileName; }
  virtual bool IsActive() const { return m_active; }
  virtual CDecor* GetCurDecor() const;

  // Deletes every decor; each deactivates itself first.
  virtual void DestroyDecors();
  // With an active decor, stores the player's place in the script globals.
  virtual void SaveWarpState();
  virtual void SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView);
  // False for an unknown decor; the current one is kept as it is.
  virtual bool SetCurDecor(const std::string& name);
  // False without an active decor.
  virtual bool SetCurScene(const std::string& name);
  virtual bool SetView(const std::string& viewName, bool immediate);
  // Deactivates the current decor (its scene and items go) and forgets it.
  virtual void UnActivate();
  bool ActiveCurScene();
  bool UnActiveCurScene();

 private:
  using DecorMap = std::map<std::string, std::unique_ptr<CDecor>>;
  // The current decor when the level is active, else null.
  CDecor* ActiveDecor() const;

  DecorMap m_decors;
  DecorMap::iterator m_curDecor;
  bool m_active = false;
  std::string m_fileName;
  std::string m_name;

  static inline Loader s_loader = nullptr;
};
