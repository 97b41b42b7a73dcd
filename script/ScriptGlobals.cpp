/*
 * Reads and writes single Lua globals for engine code that does not deal with the Lua stack
 * itself. Each reader passes a small function to ReadGlobal, each writer one to SetGlobal; these
 * two fetch the state, guard against Lua errors and balance the stack. Access is raw, so
 * metamethods on the globals table are not run.
 */
#include "script/ScriptGlobals.h"

#include <lua.hpp>

#include "script/ScriptManager.h"
#include "script/ScriptRun.h"

namespace {

// Hands the global, read as a 4.0 value, to `read`; nothing happens without
// a state or when Lua fails to fetch it.
template <typename Read>
void ReadGlobal(CScriptManager& manager, const char* name, Read read) {
  lua_State* L = manager.GetState();
  if (L == nullptr || name == nullptr) return;
  CatchScriptPanic([&] {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
    PushAsLua40(L, -1);
    read(L);
    // Two values go: the global, which took the place of its name, and the converted copy above
    // it.
    lua_pop(L, 2);
  });
}

// Sets the global to the value that `push` pushes.
template <typename Push>
bool SetGlobal(CScriptManager& manager, const char* name, Push push) {
  lua_State* L = manager.GetState();
  if (L == nullptr || name == nullptr) return true;
  CatchScriptPanic([&] {
    lua_pushstring(L, name);
    push(L);
    // Takes both name and value off the stack, so `push` must leave exactly one value.
    lua_rawset(L, LUA_GLOBALSINDEX);
  });
  return true;
}

}  // namespace

ScriptGlobalKind GetScriptGlobalKind(CScriptManager& manager, const char* name) {
  ScriptGlobalKind kind = ScriptGlobalKind::Other;
  ReadGlobal(manager, name, [&](lua_State* L) {
    const int type = lua_type(L, -1);
    if (type == LUA_TNUMBER) kind = ScriptGlobalKind::Number;
    if (type == LUA_TSTRING) kind = ScriptGlobalKind::String;
  });
  return kind;
}

// Only the number 1 is true; 2 or the string "1" reads as false. Without a state `value` keeps
// what the caller put there.
void GetScriptGlobalBool(CScriptManager& manager, const char* name, bool& value) {
  ReadGlobal(manager, name,
             [&](lua_State* L) { value = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == 1; });
}

bool GetScriptGlobalNumber(CScriptManager& manager, const char* name, float& value) {
  ReadGlobal(manager, name, [&](lua_State* L) {
    value = lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
  });
  return true;
}

bool GetScriptGlobalString(CScriptManager& manager, const char* name, std::string& value) {
  ReadGlobal(manager, name, [&](lua_State* L) {
    const int type = lua_type(L, -1);
    if (type == LUA_TSTRING) {
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      // Copied with its length while the string is still on the stack, so embedded zero bytes
      // survive and Lua may free its own copy afterwards.
      value.assign(text, length);
    } else if (type == LUA_TNUMBER) {
      char text[32];
      lua_number2str(text, lua_tonumber(L, -1));
      value = text;
    } else {
      value.clear();
    }
  });
  return true;
}

// False is stored as the number 0, not nil, so the global still exists and its kind stays Number.
bool SetScriptGlobalBool(CScriptManager& manager, const char* name, bool value) {
  return SetGlobal(manager, name, [value](lua_State* L) { lua_pushnumber(L, value ? 1 : 0); });
}

bool SetScriptGlobalNumber(CScriptManager& manager, const char* name, float value) {
  return SetGlobal(manager, name, [value](lua_State* L) { lua_pushnumber(L, value); });
}

bool SetScriptGlobalString(CScriptManager& manager, const char* name, const std::string& value) {
  return SetGlobal(manager, name, [&value](lua_State* L) { lua_pushlstring(L, value.data(), value.size()); });
}
