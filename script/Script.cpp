/*
 * Runs one script file in the manager's Lua state and turns engine events into calls of the
 * functions in the file's global table. Create runs the text and records which handlers the table
 * holds; a notification whose flag is off returns at once, the others go through Call, as Update
 * does without a flag. Call leaves its results, or a value that was no function, on the Lua stack,
 * so its callers save the top first and restore it after reading. Create has to succeed first,
 * since it sets the table name used for each lookup.
 */
#include "script/Script.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include <lua.hpp>

#include "base/Log.h"
#include "script/LuaDebugServer.h"
#include "script/ScriptHost.h"
#include "script/ScriptManager.h"
#include "script/ScriptRun.h"
#include "script/ScriptTypes.h"

namespace {

// The order must match the Handler enum: ReadHandlerFlags uses one index for both the name and the
// flag.
constexpr const char* kHandlerNames[] = {"ZoneClicNotify", "SoundNotify", "SpriteAnimNotify",
                                         "SpriteNotify",   "ActionNotify", "WidgetNotify"};

// Sets the field `this` of the global table named by argument 1 to argument 2;
// indexing a missing table raises a script error, as it did in 4.0.
int SetThisField(lua_State* L) {
  // With two arguments on the stack the looked-up table lands at index 3, which is the index
  // lua_setfield is given below.
  lua_pushvalue(L, 1);
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_pushvalue(L, 2);
  lua_setfield(L, 3, "this");
  return 0;
}

// A result read as 4.0 read it: "converts to the number 0" covers 0, nil,
// nothing and strings that do not read as numbers.
bool ConvertsToZero(lua_State* L, int index) {
  PushAsLua40(L, index);
  const bool zero = lua_tonumber(L, -1) == 0;
  lua_pop(L, 1);
  return zero;
}

// Flags travel as numbers, and 0 counts as true in a Lua condition, so a script has to compare the
// argument with 0.
void PushFlag(lua_State* L, bool flag) { lua_pushnumber(L, flag ? 1 : 0); }

// The raw lookup bypasses any metatable on the globals, so a missing name yields nil and runs no
// script code.
void PushGlobalTable(lua_State* L, const std::string& name) {
  lua_pushlstring(L, name.data(), name.size());
  lua_rawget(L, LUA_GLOBALSINDEX);
}

}  // namespace

CScript::CScript(CScriptManager& manager) : m_manager(manager) {}

CScript::~CScript() {
  // The table stays in the state; its UnInitialize runs once more.
  if (!m_tableName.empty() && m_manager.GetState() != nullptr) UnInitialize();
}

bool CScript::Create(void* owner, const char* file, const char* rootPath) {
  std::string name = file != nullptr ? file : "";
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  // The root path is only tested for null; the host finds the file from the name alone.
  if (name.empty() || rootPath == nullptr) return false;
  m_owner = owner;
  if (!m_tableName.empty()) return false;

  // "SCP\GLOBAL.SCP" -> "GLOBAL": the name after the last backslash without
  // its extension; a name too short to have one names no table.
  const size_t slash = name.rfind('\\');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // Four characters are cut whatever they are: "GLOBAL.SCP" has ten and leaves "GLOBAL", while
  // ".SCP" has just four and is refused.
  if (base.size() <= 4) return false;
  const std::string tableName = base.substr(0, base.size() - 4);

  std::optional<ScriptFile> script;
  try {
    script = m_manager.GetHost().LoadScriptFile(name);
  } catch (const std::exception&) {
    LogMessage("Erreur ( CScript \\ Create ) : L'execution du script %s a rencontrée une erreur !", name.c_str());
    return false;
  }
  // An empty result fails without a log line, unlike the exception above.
  if (!script) return false;
  m_path = script->path;
  lua_State* L = m_manager.GetState();
  return CatchScriptPanic(false, [&] {
    // The debugger hears of a file run from disk only.
    std::optional<CLuaDebugScope> debugged;
    if (script->onDisk) debugged.emplace(m_path);
    if (RunScriptText(L, script->bytes, ChunkName(*script)) != 0) return false;
    // Ends the debugger scope before the engine inspects the table; on the early return above, the
    // optional's destructor ends it.
    debugged.reset();
    ReadHandlerFlags(L, tableName);
    // Set last, so that after a failed run the object still counts as not loaded: Create can be
    // tried again and the destructor skips UnInitialize.
    m_tableName = tableName;
    return true;
  });
}

// Takes the name as a parameter because m_tableName is still empty here. A file that defines no
// such table still loads, with all flags false. A flag means only "not nil"; whether the value is
// a function is tested in Call.
void CScript::ReadHandlerFlags(lua_State* L, const std::string& tableName) {
  PushGlobalTable(L, tableName);
  for (int i = 0; i < static_cast<int>(Handler::Count); ++i) {
    if (lua_istable(L, -1)) {
      lua_pushstring(L, kHandlerNames[i]);
      lua_rawget(L, -2);
      m_has[i] = !lua_isnil(L, -1);
      lua_pop(L, 1);
    } else {
      m_has[i] = false;
    }
  }
  lua_pop(L, 1);
}

void CScript::PushTable() const { PushGlobalTable(m_manager.GetState(), m_tableName); }

// Runs a small chunk such as "GLOBAL.Initialize()", with the text doubling as chunk name. A
// missing function is therefore a script error and gives false, whereas Call reports it as
// NotAFunction.
bool CScript::RunTableFunction(const char* name) {
  const CRunning running(*this);
  const std::string text = m_tableName + "." + name + "()";
  const CLuaDebugScope debugged(m_path);
  return CatchScriptPanic(false, [&] { return RunScriptText(m_manager.GetState(), text, text) == 0; });
}

bool CScript::Initialize() {
  lua_State* L = m_manager.GetState();
  const int top = lua_gettop(L);
  const bool thisSet = CatchScriptPanic(false, [&] {
    // The assignment goes through a C function so that a missing table fails inside CallScript and
    // comes back as a non-zero result.
    lua_pushcfunction(L, SetThisField);
    lua_pushlstring(L, m_tableName.data(), m_tableName.size());
    PushScriptObject(L, ScriptType::Script, this);
    return CallScript(L, 2, 0) == 0;
  });
  lua_settop(L, top);
  if (!thisSet) {
    ReportUnrecoverable(L);
    LogMessage("Erreur ( CScript \\ Destroy ) : L'execution d'une fonction du script %s a rencontrée une erreur !",
               m_tableName.c_str());
    return false;
  }
  return RunTableFunction("Initialize");
}

bool CScript::UnInitialize() { return RunTableFunction("UnInitialize"); }

// An error outside the protected call (pushing the arguments) counts as a
// failed call.
CScript::Outcome CScript::Call(const char* name, int resultCount, const std::function<int()>& pushArguments) {
  lua_State* L = m_manager.GetState();
  return CatchScriptPanic(Outcome::Failed, [&] {
    // Pushing does not grow the Lua stack, so room is reserved first; the widest caller,
    // SpriteAnimNotify, puts five arguments above the function.
    lua_checkstack(L, 16);
    PushTable();
    if (lua_istable(L, -1)) {
      lua_pushstring(L, name);
      lua_rawget(L, -2);
    } else {
      lua_pushnil(L);
    }
    // Drops the table from under the function, so that function and arguments lie next to each
    // other as a Lua call expects.
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) return Outcome::NotAFunction;
    const CRunning running(*this);
    // The returned count must equal the number of values pushed, because the function is located
    // by counting down past the arguments.
    const int argCount = pushArguments();
    const CLuaDebugScope debugged(m_path);
    return CallScript(L, argCount, resultCount) == 0 ? Outcome::Done : Outcome::Failed;
  });
}

void CScript::LogFailure(const char* call) const {
  ReportUnrecoverable(m_manager.GetState());
  LogMessage("Erreur dans CScript::%s() : l'exécution d'une fonction du script %s a rencontré une erreur !", call,
             m_tableName.c_str());
}

// A missing function or a failed call answers true, but a function that runs and returns nothing
// answers false, because nil converts to 0. A script that wants true must return a non-zero
// number.
bool CScript::Update(uint32_t timeMs) {
  lua_State* L = m_manager.GetState();
  const int top = lua_gettop(L);
  const Outcome outcome = Call("Update", 1, [&] {
    lua_pushnumber(L, timeMs);
    return 1;
  });
  bool result = true;
  if (outcome == Outcome::Done) result = !ConvertsToZero(L, -1);
  if (outcome == Outcome::Failed) LogFailure("Update");
  lua_settop(L, top);
  return result;
}

bool CScript::ZoneClicNotify(const char* zone, bool first, bool second) {
  if (!Has(Handler::ZoneClic)) return true;
  lua_State* L = m_manager.GetState();
  const int top = lua_gettop(L);
  const Outcome outcome = Call("ZoneClicNotify", 1, [&] {
    lua_pushstring(L, zone);
    PushFlag(L, first);
    PushFlag(L, second);
    return 3;
  });
  bool result = true;
  if (outcome == Outcome::Done) result = !ConvertsToZero(L, -1);
  if (outcome == Outcome::Failed) LogFailure("ZoneClicNotify");
  lua_settop(L, top);
  return result;
}

void CScript::SoundNotify(const char* sound, bool first, bool second, int channel) {
  if (!Has(Handler::Sound)) return;
  lua_State* L = m_manager.GetState();
  const int top = lua_gettop(L);
  const Outcome outcome = Call("SoundNotify", 0, [&] {
    lua_pushstring(L, sound);
    PushFlag(L, first);
    PushFlag(L, second);
    // The channel keeps its sign: -1 reaches the script as -1.
    lua_pushnumber(L, channel);
    return 4;
  });
  if (outcome == Outcome::Failed) LogFailure("SoundNotify");
  lua_settop(L, top);
}

void CScript::SpriteAnimNotify(const char* item, const char* animation, bool first, bool second, bool third) {
  if (!Has(Handler::SpriteAnim)) return;
  lua_State* L = m_manager.GetState();
  const int top = lua_gettop(L);
  const Outcome outcome = Call("SpriteAnimNotify", 0, [&] {
    lua_pushstring(L, item);
    lua_pushstring(L, animation);
    PushFlag(L, first);
    PushFlag(L, second);
    PushFlag(L, third);
    return 5;
  });
  if (outcome == Outcome::Failed) LogFailure("SpriteAnimNotify");
  lua_settop(L, top);
}

void CScript::SpriteNotify(const char* sprite, bool first, bool second) {
  if (!Has(Handler::Sprite)) return;
  lua_State* L = m_manager.GetState();
  const int top = lua_gettop(L);
  const Outcome outcome = Call("SpriteNotify", 0, [&] {
    lua_pushstring(L, sprite);
    PushFlag(L, first);
    PushFlag(L, second);
    return 3;
  });
  if (outcome == Outcome::Failed) LogFailure("SpriteNotify");
  lua_settop(L, top);
}

// The default depends on the case: true when the table had no handler at load time, false when the
// call fails or the handler is no longer a function.
bool CScript::ActionNotify(const char* item, const char* event, void* data, int value) {
  if (!Has(Handler::Action)) return true;
  lua_State* L = m_manager.GetState();
  const int top = lua_gettop(L);
  const Outcome outcome = Call("ActionNotify", 1, [&] {
    lua_pushstring(L, item);
    lua_pushstring(L, event);
    lua_pushlightuserdata(L, data);
    // The cast makes negative values large: -1 reaches the script as 4294967295.
    lua_pushnumber(L, static_cast<uint32_t>(value));
    return 4;
  });
  bool result = false;
  if (outcome == Outcome::Done) {
    // Only a numeric 0 refuses; nothing, nil or any other value accepts.
    PushAsLua40(L, -1);
    // The lua_isnumber test is what lets nil accept, since lua_tonumber alone would give 0 for it.
    result = !(lua_isnumber(L, -1) && lua_tonumber(L, -1) == 0);
  }
  if (outcome == Outcome::Failed) LogFailure("ActionNotify");
  lua_settop(L, top);
  return result;
}

void CScript::WidgetNotify(const char* widget, const char* event, const char* itemName, const char* text) {
  if (!Has(Handler::Widget)) return;
  lua_State* L = m_manager.GetState();
  const int top = lua_gettop(L);
  const Outcome outcome = Call("WidgetNotify", 0, [&] {
    lua_pushstring(L, widget);
    lua_pushstring(L, event);
    // A null item name arrives as an empty string, while lua_pushstring turns a null in the other
    // arguments into nil.
    lua_pushstring(L, itemName != nullptr ? itemName : "");
    lua_pushstring(L, text);
    return 4;
  });
  // Reached when the field was not nil at load time but is not a function now.
  if (outcome == Outcome::NotAFunction) {
    LogMessage("Erreur dans CScript::WidgetNotify() : script %s, fonction introuvable !", m_tableName.c_str());
  }
  if (outcome == Outcome::Failed) LogFailure("WidgetNotify");
  lua_settop(L, top);
}
