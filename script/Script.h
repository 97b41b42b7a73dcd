#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct lua_State;
class CScriptManager;

// One loaded script file. The file defines one global table named after it
// ("Scp\Global.scp" -> GLOBAL) holding its functions; the object runs the file
// once, remembers which notification handlers the table had, and calls the
// table's functions for the engine. No script error escapes: each call logs
// and answers its default.
class CScript {
 public:
  explicit CScript(CScriptManager& manager);
  virtual ~CScript();
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  // Loads `file` for `owner`; false when the name is unusable, the root path
  // is null, the object is already loaded, or the file cannot be read or run.
  bool Create(void* owner, const char* file, const char* rootPath);

  bool Initialize();
  bool UnInitialize();
  bool Update(uint32_t timeMs);
  bool ZoneClicNotify(const char* zone, bool first, bool second);
  void SoundNotify(const char* sound, bool first, bool second, int channel);
  void SpriteAnimNotify(const char* item, const char* animation, bool first, bool second, bool third);
  void SpriteNotify(const char* sprite, bool first, bool second);
  bool ActionNotify(const char* item, const char* event, void* data, int value);
  void WidgetNotify(const char* widget, const char* event, const char* itemName, const char* text);

  void* GetOwner() const { return m_owner; }
  // True while one of this object's calls into the script runs.
  bool IsRunning() const { return m_runningCalls > 0; }
  const std::string& GetTableName() const { return m_tableName; }
  const std::string& GetPath() const { return m_path; }

 private:
  enum class Handler { ZoneClic, Sound, SpriteAnim, Sprite, Action, Widget, Count };
  enum class Outcome { NotAFunction, Done, Failed };

  // Counts a call into the script for IsRunning.
  class CRunning {
   public:
    explicit CRunning(CScript& script) : m_script(script) { ++m_script.m_runningCalls; }
    ~CRunning() { --m_script.m_runningCalls; }
    CRunning(const CRunning&) = delete;
    CRunning& operator=(const CRunning&) = delete;

   private:
    CScript& m_script;
  };

  // Calls the table's function `name` with what `pushArguments` pushes; on
  // Done the `resultCount` results are on the stack above `base`.
  Outcome Call(const char* name, int resultCount, const std::function<int()>& pushArguments);
  bool RunTableFunction(const char* name);
  // The presence flags, read once right after the file ran.
  void ReadHandlerFlags(lua_State* L, const std::string& tableName);
  void LogFailure(const char* call) const;
  // Pushes the script's table, or nil when the global is missing.
  void PushTable() const;
  bool Has(Handler handler) const { return m_has[static_cast<int>(handler)]; }

  CScriptManager& m_manager;
  std::string m_tableName;
  std::string m_path;
  bool m_has[static_cast<int>(Handler::Count)] = {};
  void* m_owner = nullptr;
  int m_runningCalls = 0;
};
