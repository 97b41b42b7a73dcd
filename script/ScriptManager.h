#pragma once

#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct lua_State;
class CLuaDebugServer;
class CScript;
class CScriptHost;

// An item event queued for the frame's dispatch.
struct ScriptEvent {
  int scriptHandle = -1;  // the script to notify; -1: the core only
  std::string itemName;
  std::string eventName;  // "Clic", "Focus", "Goto", "SetCursor", "Scroll", "End", ...
  void* data = nullptr;   // the poster's own data, passed through untouched
  int value = 0;          // e.g. the cursor index of "SetCursor"
};

// Script handles come from one counter for the whole process: never reset,
// never reused. -1 means "no script" everywhere.
int NewScriptHandle();

// A global value as the engine reads and writes it.
struct ScriptValue {
  enum Type { Nil = 0, Number = 1, String = 2 };
  int type = Nil;
  float number = 0.0f;
  std::string text;
};

// The engine's single Lua state, the scripts loaded in it by handle, the queue
// of item events, and the calls from the engine into the scripts.
class CScriptManager {
 public:
  explicit CScriptManager(CScriptHost& host);
  virtual ~CScriptManager();
  CScriptManager(const CScriptManager&) = delete;
  CScriptManager& operator=(const CScriptManager&) = delete;

  // Opens the state, its libraries and the script API, then runs the root
  // script when one is named. False when the state cannot be opened or the
  // root script cannot be read or fails.
  bool Create(const char* rootScript);
  // Runs the root script again in the open state (a game restart).
  bool ReInit();
  void Close();

  void SetRootPath(const char* path);
  const std::string& GetRootPath() const { return m_rootPath; }

  bool CreateScript(void* owner, int handle, const char* file);
  // A script whose own call is running (it asked, through the engine, for its
  // own end) leaves the map at once and is deleted at the next dispatch.
  bool DestroyScript(int handle);
  bool InitializeScript(int handle);
  bool UnInitializeScript(int handle);
  bool ScriptUpdate(int handle, uint32_t timeMs);
  bool ZoneClicNotifyScript(int handle, const char* zone, bool first, bool second);
  void SoundNotifyScript(int handle, const char* sound, bool first, bool second, int channel);
  void SpriteAnimNotifyScript(int handle, const char* item, const char* animation, bool first, bool second,
                              bool third);
  void SpriteNotifyScript(int handle, const char* sprite, bool first, bool second);
  bool ActionNotifyScript(int handle, const char* item, const char* event, void* data, int value);
  void WidgetNotifyScript(int handle, const char* widget, const char* event, const char* itemName,
                          const char* text);

  void AddEvent(int handle, const char* item, const char* event, void* data, int value);
  // Delivers the queue: each event to the core's hook, then (handle != -1) to
  // its script's ActionNotify; events posted meanwhile go out in the same pass.
  void DispatchEvents();
  size_t GetEventCount() const { return m_events.size(); }

  // Calls a function of a script's table, or a global function, with one
  // argument per format letter: d double, f float, i int, s string. True
  // when it returns a number other than 0.
  bool Notify(int handle, const char* function, const char* format, ...);
  bool Notify(const char* function, const char* format, ...);

  bool GetValueWithName(const char* name, ScriptValue& value);
  bool SetValueWithName(const char* name, const ScriptValue& value);
  int DoString(const char* text);

  lua_State* GetState() const { return m_state; }
  // The debugger link, null unless the configuration asked for one.
  CLuaDebugServer* GetDebugServer() const { return m_debugServer.get(); }
  CScriptHost& GetHost() const { return m_host; }
  CScript* GetScript(int handle) const;

 private:
  void OpenLibraries();
  bool RunRootScript(const char* caller, bool dropLastByte);
  // Calls a function of the global table `table`, or a global function when
  // `table` is null (Notify); the debugger hears of the call when given the
  // script's path.
  bool CallFunction(const char* table, const char* function, const char* format, va_list args,
                    const std::string* debugPath);
  CScript* FindScript(int handle, const char* operation) const;
  void DeleteScript(std::unique_ptr<CScript> script);
  void DeleteRetiredScripts();

  CScriptHost& m_host;
  std::string m_rootPath;
  std::map<int, std::unique_ptr<CScript>> m_scripts;
  std::vector<std::unique_ptr<CScript>> m_retired;  // destroyed during their own call
  lua_State* m_state = nullptr;
  std::vector<ScriptEvent> m_events;
  std::string m_rootScript;
  std::unique_ptr<CLuaDebugServer> m_debugServer;
};
