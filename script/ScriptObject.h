#pragma once

#include <cstdint>
#include <string>

class CScriptManager;
class CSoundManagerEx;

// The common base of everything on screen that its own script drives:
// scenes, interfaces, the engine menu and the game's modules. It holds the
// handle under which the script manager loaded the object's script (-1 when
// it has none) and the screen size at the time of creation.
class CScriptObject {
 public:
  static constexpr float kDefaultPriority = 100.0f;

  CScriptObject() = default;
  virtual ~CScriptObject();
  CScriptObject(const CScriptObject&) = delete;
  CScriptObject& operator=(const CScriptObject&) = delete;

  // Made usable by the owner (modules: by the core when they are activated).
  virtual bool Init() { return false; }
  // Stores the name, the script (when one is given) and the priority, and
  // loads the script; false when loading fails (the handle stays set).
  virtual bool Create(const char* name, const char* scriptFile, float priority);
  // Unloads the script; ending twice is harmless.
  virtual void End();
  virtual void Update(int gameTimeMs) = 0;
  virtual void Draw() = 0;
  // Around a change of display mode.
  virtual void PreRefresh() {}
  virtual void Refresh() = 0;
  virtual void Reload() = 0;
  virtual void PlayAnimSprite() = 0;
  virtual void StopAnimSprite() = 0;
  virtual void PauseAnimSprite() = 0;

  void RequestEnd() { m_endRequested = true; }
  bool IsEndRequested() const { return m_endRequested; }

  const std::string& GetName() const { return m_name; }
  const std::string& GetScriptFile() const { return m_scriptFile; }
  int GetScriptHandle() const { return m_scriptHandle; }
  float GetPriority() const { return m_priority; }
  uint16_t GetScreenWidth() const { return m_screenWidth; }
  uint16_t GetScreenHeight() const { return m_screenHeight; }
  CScriptManager* GetScriptManager() const { return m_scriptManager; }
  CSoundManagerEx* GetSoundManager() const { return m_soundManager; }

 protected:
  CScriptManager* m_scriptManager = nullptr;  // not owned
  int m_scriptHandle = -1;
  std::string m_scriptFile;
  bool m_endRequested = false;
  std::string m_name;
  float m_priority = kDefaultPriority;
  uint16_t m_screenWidth = 640;
  uint16_t m_screenHeight = 480;
  CSoundManagerEx* m_soundManager = nullptr;  // the object's own, when it has one

 private:
  bool LoadScript();
  void UnloadScript();
};
