/*
 * Owns the Lua state, the scripts keyed by handle, the queue of item events and the optional
 * debugger link. Create builds the state and runs the root script; after that, scripts are loaded
 * under handles and engine notifications are passed to them by handle. Item events are queued by
 * AddEvent and reach the host and their script in DispatchEvents. Scripts may call back into the
 * manager while they load, run or are deleted, which is why objects are moved out of the
 * containers before deletion and running scripts are deleted later.
 */
#include "script/ScriptManager.h"

#include <lua.hpp>

#include "base/Log.h"
#include "script/Lua40Library.h"
#include "script/LuaDebugRecords.h"
#include "script/LuaDebugServer.h"
#include "script/Script.h"
#include "script/ScriptApi.h"
#include "script/ScriptHost.h"
#include "script/ScriptRun.h"
#include "script/ScriptTypes.h"

namespace {

// Shared by all managers and not reset by Close, so a handle from an earlier session is not given
// out again. Counting starts at 0, which keeps clear of the -1 that marks an event without a
// script.
int g_nextScriptHandle = 0;

// The 5.1 libraries that hold what 4.0's base, io, string, math and debug
// libraries offered (4.0's base held the table functions, its io the os ones).
const luaL_Reg kLibraries[] = {
    {"", luaopen_base},          {LUA_IOLIBNAME, luaopen_io},     {LUA_STRLIBNAME, luaopen_string},
    {LUA_MATHLIBNAME, luaopen_math}, {LUA_DBLIBNAME, luaopen_debug}, {LUA_TABLIBNAME, luaopen_table},
    {LUA_OSLIBNAME, luaopen_os},
};

}  // namespace

int NewScriptHandle() { return g_nextScriptHandle++; }

CScriptManager::CScriptManager(CScriptHost& host) : m_host(host) {}

CScriptManager::~CScriptManager() { Close(); }

// Starts from a closed manager, so calling it again replaces the state and drops all scripts. When
// the root script fails the result is false, yet the state stays open until Close or the next
// Create.
bool CScriptManager::Create(const char* rootScript) {
  Close();
  m_state = luaL_newstate();
  if (m_state == nullptr) return false;
  // Must come before the libraries are opened: an error outside a protected call would otherwise
  // end the program, as is Lua's default.
  ThrowOnUnprotectedError(m_state);
  const bool opened = CatchScriptPanic(false, [this] {
    OpenLibraries();
    return true;
  });
  // A state that lacks part of its libraries or of the script API is not kept.
  if (!opened) {
    Close();
    return false;
  }
  // The link is set up before the root script runs, so the debugger can follow that script too.
  if (CLuaDebugServer::ClientFinder finder = m_host.DebuggerClientFinder()) {
    m_debugServer = std::make_unique<CLuaDebugServer>(std::move(finder));
    SetLuaDebugServer(m_debugServer.get());
    m_debugServer->Connect(m_state);
  }
  if (rootScript == nullptr) return true;
  m_rootScript = rootScript;
  return RunRootScript("Create", false);
}

void CScriptManager::OpenLibraries() {
  for (const luaL_Reg& library : kLibraries) {
    // Lua 5.1 wants its library openers called through Lua with the library name as argument, not
    // as plain C functions; the io library changes its own function environment while opening.
    lua_pushcfunction(m_state, library.func);
    lua_pushstring(m_state, library.name);
    CallScript(m_state, 1, 0);
  }
  OpenLua40Library(m_state, m_host);
  RegisterScriptTypes(m_state);
  OpenScriptApi(m_state, *this);
}

// Runs the root script again in the same state, so loaded scripts and globals stay unless the
// script itself replaces them. Needs a state and a root script name from Create.
bool CScriptManager::ReInit() {
  if (m_state == nullptr || m_rootScript.empty()) return false;
  return RunRootScript("ReInit", true);
}

// Create runs the whole file; ReInit has always run it without its last
// byte, which scripts ending in a line break do not notice.
bool CScriptManager::RunRootScript(const char* caller, bool dropLastByte) {
  std::optional<ScriptFile> file = m_host.LoadScriptFile(m_rootScript);
  const char* subject = file ? file->path.c_str() : m_rootScript.c_str();
  // Stays -1 when the file is missing or empty, so both are reported like a script that failed.
  int status = -1;
  if (file && !file->bytes.empty()) {
    if (dropLastByte) file->bytes.pop_back();
    // The debugger hears of a file run from disk only.
    std::optional<CLuaDebugScope> debugged;
    // The scope lives to the end of this block and so covers the whole run below.
    if (file->onDisk) debugged.emplace(file->path);
    status = CatchScriptPanic(-1, [&] { return RunScriptText(m_state, file->bytes, ChunkName(*file)); });
  }
  if (status == 0) return true;
  if (dropLastByte) {
    LogMessage("CScriptManager::ReInit() : erreur lors de l'exécution de %s", subject);
  } else {
    LogMessage("%s", subject);
    LogMessage("Erreur ( CScriptManager \\ %s ) : Création de table de script impossible !", caller);
  }
  return false;
}

// The order matters: the debugger is told while the state still exists, then the scripts go, since
// deleting them may still use the manager and Lua, then the script API, and the state last. A
// second call finds nothing left to do, so the destructor can follow an explicit Close.
void CScriptManager::Close() {
  if (m_debugServer) {
    m_debugServer->SendAndWait(static_cast<uint32_t>(LuaDebugGameMessage::Closing), nullptr, 0);
    m_debugServer->Disconnect();
    SetLuaDebugServer(nullptr);
    m_debugServer.reset();
  }
  // Each script may call back into the manager while it is deleted, so it
  // leaves the map first.
  while (!m_scripts.empty()) {
    // The first entry is looked up anew on each round, because a script being deleted may itself
    // remove or add others.
    auto node = m_scripts.extract(m_scripts.begin());
    node.mapped().reset();
  }
  m_retired.clear();
  if (m_state != nullptr) {
    CatchScriptPanic([this] { CloseScriptApi(m_state); });
    lua_close(m_state);
    m_state = nullptr;
  }
  m_rootPath.clear();
  // Events still waiting are dropped without being delivered.
  m_events.clear();
}

void CScriptManager::SetRootPath(const char* path) {
  if (path == nullptr) {
    LogMessage("Erreur ( CScriptManager \\ SetRootPath ) : Argument invalide !");
    return;
  }
  m_rootPath = path;
}

CScript* CScriptManager::GetScript(int handle) const {
  const auto found = m_scripts.find(handle);
  return found != m_scripts.end() ? found->second.get() : nullptr;
}

// The lookup for operations that need an existing script: unlike GetScript it logs an unknown
// handle, with the name of the operation.
CScript* CScriptManager::FindScript(int handle, const char* operation) const {
  CScript* script = GetScript(handle);
  if (script == nullptr) LogMessage("Erreur ( CScriptManager \\ %s ) : Script introuvable !", operation);
  return script;
}

bool CScriptManager::CreateScript(void* owner, int handle, const char* file) {
  if (m_state == nullptr) {
    LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Erreur objet LUA non ouvert !");
    return false;
  }
  if (file == nullptr) {
    LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Argument invalide !");
    return false;
  }
  if (m_scripts.count(handle) != 0) {
    LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Handle de script déja utilisé !");
    return false;
  }
  // The script enters the map only once it has loaded. A failed load thus leaves no entry, and a
  // lookup of the handle during loading finds nothing.
  auto script = std::make_unique<CScript>(*this);
  if (!script->Create(owner, file, m_rootPath.c_str())) {
    LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Erreur de chargement du script '%s' !", file);
    return false;
  }
  // Loading may have run script code that took the handle meanwhile.
  if (m_scripts.count(handle) != 0) {
    LogMessage("Erreur ( CScriptManager \\ CreateScript ) : Handle de script déja utilisé !");
    return false;
  }
  m_scripts.emplace(handle, std::move(script));
  return true;
}

// The handle is free again as soon as the entry leaves the map, even if the script object itself
// must wait because it is running.
bool CScriptManager::DestroyScript(int handle) {
  const auto found = m_scripts.find(handle);
  if (found == m_scripts.end()) {
    LogMessage("Erreur ( CScriptManager \\ DestroyScript ) : Script introuvable !");
    return false;
  }
  auto node = m_scripts.extract(found);
  DeleteScript(std::move(node.mapped()));
  return true;
}

// A running script still has calls in progress that use the object, so it is set aside in
// `m_retired` and not deleted under them.
void CScriptManager::DeleteScript(std::unique_ptr<CScript> script) {
  if (script->IsRunning()) {
    m_retired.push_back(std::move(script));
  } else {
    script.reset();
  }
}

void CScriptManager::DeleteRetiredScripts() {
  // The list is moved out first because DeleteScript puts a script that is still running back into
  // `m_retired`; adding to the vector being walked would invalidate the loop.
  std::vector<std::unique_ptr<CScript>> retired = std::move(m_retired);
  m_retired.clear();
  for (auto& script : retired) DeleteScript(std::move(script));
}

// False means either an unknown handle, which is logged, or that the script's own Initialize
// failed. The other forwarding methods below treat an unknown handle the same way, and those
// without a result just do nothing more.
bool CScriptManager::InitializeScript(int handle) {
  CScript* script = FindScript(handle, "InitializeScript");
  return script != nullptr && script->Initialize();
}

bool CScriptManager::UnInitializeScript(int handle) {
  CScript* script = FindScript(handle, "UnInitializeScript");
  return script != nullptr && script->UnInitialize();
}

bool CScriptManager::ScriptUpdate(int handle, uint32_t timeMs) {
  CScript* script = FindScript(handle, "ScriptUpdate");
  return script != nullptr && script->Update(timeMs);
}

bool CScriptManager::ZoneClicNotifyScript(int handle, const char* zone, bool first, bool second) {
  CScript* script = FindScript(handle, "ZoneClicNotifyScript");
  return script != nullptr && script->ZoneClicNotify(zone, first, second);
}

void CScriptManager::SoundNotifyScript(int handle, const char* sound, bool first, bool second, int channel) {
  if (CScript* script = FindScript(handle, "SoundNotifyScript")) script->SoundNotify(sound, first, second, channel);
}

void CScriptManager::SpriteAnimNotifyScript(int handle, const char* item, const char* animation, bool first,
                                            bool second, bool third) {
  if (CScript* script = FindScript(handle, "SpriteAnimNotifyScript")) {
    script->SpriteAnimNotify(item, animation, first, second, third);
  }
}

void CScriptManager::SpriteNotifyScript(int handle, const char* sprite, bool first, bool second) {
  if (CScript* script = FindScript(handle, "SpriteNotifyScript")) script->SpriteNotify(sprite, first, second);
}

bool CScriptManager::ActionNotifyScript(int handle, const char* item, const char* event, void* data, int value) {
  CScript* script = FindScript(handle, "ActionNotifyScript");
  return script != nullptr && script->ActionNotify(item, event, data, value);
}

void CScriptManager::WidgetNotifyScript(int handle, const char* widget, const char* event, const char* itemName,
                                        const char* text) {
  if (CScript* script = FindScript(handle, "WidgetNotifyScript")) script->WidgetNotify(widget, event, itemName, text);
}

// Only queues the event; the handle is not checked until delivery. `data` is kept as a bare
// pointer, so what it points to must live until DispatchEvents has run.
void CScriptManager::AddEvent(int handle, const char* item, const char* event, void* data, int value) {
  m_events.push_back(ScriptEvent{handle, item != nullptr ? item : "", event != nullptr ? event : "", data, value});
}

void CScriptManager::DispatchEvents() {
  if (m_debugServer) m_debugServer->Poll();
  // The length is read again before each entry: events posted while the
  // queue is delivered go out in this same pass.
  for (size_t i = 0; i < m_events.size(); ++i) {
    // A copy, not a reference: a handler may call AddEvent, and the growing vector would move its
    // entries.
    const ScriptEvent event = m_events[i];
    m_host.OnItemEvent(event);
    // Events with handle -1 are for the host alone.
    if (event.scriptHandle != -1) {
      ActionNotifyScript(event.scriptHandle, event.itemName.c_str(), event.eventName.c_str(), event.data,
                         event.value);
    }
  }
  m_events.clear();
  // Runs after the loop, when handlers called from it have returned, so scripts destroyed by their
  // own handlers can now go.
  DeleteRetiredScripts();
}

// Calls a function in the table of the script, with the script's path known to the debugger during
// the call. The overload without a handle calls a global function and names no path.
bool CScriptManager::Notify(int handle, const char* function, const char* format, ...) {
  CScript* script = FindScript(handle, "Notify");
  if (script == nullptr || m_state == nullptr) return false;
  va_list args;
  va_start(args, format);
  const bool result = CallFunction(script->GetTableName().c_str(), function, format, args, &script->GetPath());
  va_end(args);
  return result;
}

bool CScriptManager::Notify(const char* function, const char* format, ...) {
  if (m_state == nullptr) return false;
  va_list args;
  va_start(args, format);
  const bool result = CallFunction(nullptr, function, format, args, nullptr);
  va_end(args);
  return result;
}

namespace {

// Calls the function `function` of the global table `table` (a global
// function when `table` is null) with one argument per format letter and one
// result. -1 when there is no such function, else the call's status; on 0 the
// result is on the top of the stack.
int CallNamedFunction(lua_State* L, const char* table, const char* function, const char* format, va_list args,
                      const std::string* debugPath) {
  if (table != nullptr) {
    lua_pushstring(L, table);
    lua_rawget(L, LUA_GLOBALSINDEX);
  } else {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
  }
  // The early returns leave values on the stack; CallFunction restores the height afterwards.
  if (function == nullptr || !lua_istable(L, -1)) return -1;
  lua_pushstring(L, function);
  lua_rawget(L, -2);
  // Takes out the table below the function, since a call expects the function directly under its
  // arguments.
  lua_remove(L, -2);
  if (!lua_isfunction(L, -1)) return -1;
  int argCount = 0;
  for (const char* letter = format != nullptr ? format : ""; *letter != '\0'; ++letter) {
    // The format can have any length, while Lua promises a C caller only 20 free slots.
    lua_checkstack(L, 2);
    switch (*letter) {
      // Unlike in printf, "d" means a double here; an int must be passed with "i", or va_arg reads
      // the wrong type.
      case 'd':
      case 'f':  // a float argument arrives promoted to double
        lua_pushnumber(L, va_arg(args, double));
        break;
      case 'i':
        lua_pushnumber(L, va_arg(args, int));
        break;
      case 's':
        // A null text becomes nil in the script.
        lua_pushstring(L, va_arg(args, const char*));
        break;
      default:
        // An unknown letter takes no argument from the list and is not counted: "i-s" passes two.
        continue;
    }
    ++argCount;
  }
  std::optional<CLuaDebugScope> debugged;
  if (debugPath != nullptr) debugged.emplace(*debugPath);
  return CallScript(L, argCount, 1);
}

}  // namespace

// Three outcomes: 0 gives the function's result, -1 means there is no such function and quietly
// yields false, and a positive status is a script error that gets logged. A caught panic counts as
// LUA_ERRRUN and so lands in the last group.
bool CScriptManager::CallFunction(const char* table, const char* function, const char* format, va_list args,
                                  const std::string* debugPath) {
  lua_State* L = m_state;
  const int top = lua_gettop(L);
  const int status =
      CatchScriptPanic(LUA_ERRRUN, [&] { return CallNamedFunction(L, table, function, format, args, debugPath); });
  bool result = false;
  if (status == 0) {
    PushAsLua40(L, -1);
    // Only a number other than 0 is true. Nil and strings, even "1", give false.
    result = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) != 0;
  } else if (status > 0) {
    ReportUnrecoverable(L);
    LogMessage(table == nullptr ? "Erreur dans CScriptManager::Notify() : l'exécution de la fonction %s a rencontré une erreur !"
                                : "Erreur dans CScriptManager::Notify() : l'exécution d'une fonction du script %s a "
                                  "rencontré une erreur !",
               table != nullptr ? table : function);
  }
  lua_settop(L, top);
  return result;
}

// A global that is neither nil, number nor string is logged and leaves `value` as it was, but the
// result is still true; false stands for a null name, a missing state or a Lua error.
bool CScriptManager::GetValueWithName(const char* name, ScriptValue& value) {
  if (name == nullptr) {
    LogMessage("Erreur ( CScriptManager \\ GetValueWithName ) : Argument 1 invalide !");
    return false;
  }
  if (m_state == nullptr) return false;
  return CatchScriptPanic(false, [&] {
    lua_pushstring(m_state, name);
    lua_rawget(m_state, LUA_GLOBALSINDEX);
    PushAsLua40(m_state, -1);
    switch (lua_type(m_state, -1)) {
      case LUA_TNIL:
        value.type = ScriptValue::Nil;
        break;
      case LUA_TNUMBER:
        value.type = ScriptValue::Number;
        value.number = static_cast<float>(lua_tonumber(m_state, -1));
        break;
      case LUA_TSTRING:
        value.type = ScriptValue::String;
        value.text = lua_tostring(m_state, -1);
        break;
      default:
        LogMessage("Erreur ( CScriptManager \\ GetValueWithName ) : Type non supporté par cette fonction !");
        break;
    }
    lua_pop(m_state, 2);
    return true;
  });
}

bool CScriptManager::SetValueWithName(const char* name, const ScriptValue& value) {
  if (name == nullptr) {
    LogMessage("Erreur ( CScriptManager \\ SetValueWithName ) : Argument invalide !");
    return false;
  }
  if (m_state == nullptr) return false;
  return CatchScriptPanic(false, [&] {
    lua_pushstring(m_state, name);
    switch (value.type) {
      case ScriptValue::Nil:
        // Storing nil removes the global.
        lua_pushnil(m_state);
        break;
      case ScriptValue::Number:
        lua_pushnumber(m_state, value.number);
        break;
      case ScriptValue::String:
        lua_pushlstring(m_state, value.text.data(), value.text.size());
        break;
      default:
        LogMessage("Erreur ( CScriptManager \\ SetValueWithName ) : Type %d non supporté par cette fonction !",
                   value.type);
        // No value was pushed for this type, so the name is still on the stack and has to be taken
        // off here; in the other cases lua_rawset removes both.
        lua_pop(m_state, 1);
        return true;
    }
    lua_rawset(m_state, LUA_GLOBALSINDEX);
    return true;
  });
}

// The text is also its own chunk name, so error lines quote the code that was run. Gives -1
// without a state or text, or when Lua panics, otherwise the status of the run.
int CScriptManager::DoString(const char* text) {
  if (m_state == nullptr || text == nullptr) return -1;
  return CatchScriptPanic(-1, [&] { return RunScriptText(m_state, text, text); });
}
