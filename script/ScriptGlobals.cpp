#include "script/ScriptGlobals.h"

#include <lua.hpp>

#include "script/ScriptManager.h"
#include "script/ScriptRun.h"

namespace {

// Pushes the global as a 4.0 value; false (nothing pushed) without a state.
bool PushGlobal(CScriptManager& manager, const char* name) {
  lua_State* L = manager.GetState();
  if (L == nullptr || name == nullptr) return false;
  lua_pushstring(L, name);
  lua_rawget(L, LUA_GLOBALSINDEX);
  PushAsLua40(L, -1);
  lua_remove(L, -2);
  return true;
}

// Sets the global to the value on the top of the stack.
bool SetGlobal(CScriptManager& manager, const char* name) {
  lua_State* L = manager.GetState();
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
  return true;
}

}  // namespace

void GetScriptGlobalBool(CScriptManager& manager, const char* name, bool& value) {
  if (!PushGlobal(manager, name)) return;
  lua_State* L = manager.GetState();
  value = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) == 1;
  lua_pop(L, 1);
}

bool GetScriptGlobalNumber(CScriptManager& manager, const char* name, float& value) {
  if (!PushGlobal(manager, name)) return true;
  lua_State* L = manager.GetState();
  value = lua_type(L, -1) == LUA_TNUMBER ? static_cast<float>(lua_tonumber(L, -1)) : 0.0f;
  lua_pop(L, 1);
  return true;
}

bool GetScriptGlobalString(CScriptManager& manager, const char* name, std::string& value) {
  if (!PushGlobal(manager, name)) return true;
  lua_State* L = manager.GetState();
  const int type = lua_type(L, -1);
  if (type == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    value.assign(text, length);
  } else if (type == LUA_TNUMBER) {
    char text[32];
    lua_number2str(text, lua_tonumber(L, -1));
    value = text;
  } else {
    value.clear();
  }
  lua_pop(L, 1);
  return true;
}

bool SetScriptGlobalBool(CScriptManager& manager, const char* name, bool value) {
  if (manager.GetState() == nullptr || name == nullptr) return true;
  lua_pushnumber(manager.GetState(), value ? 1 : 0);
  return SetGlobal(manager, name);
}

bool SetScriptGlobalNumber(CScriptManager& manager, const char* name, float value) {
  if (manager.GetState() == nullptr || name == nullptr) return true;
  lua_pushnumber(manager.GetState(), value);
  return SetGlobal(manager, name);
}

bool SetScriptGlobalString(CScriptManager& manager, const char* name, const std::string& value) {
  if (manager.GetState() == nullptr || name == nullptr) return true;
  lua_pushlstring(manager.GetState(), value.data(), value.size());
  return SetGlobal(manager, name);
}
