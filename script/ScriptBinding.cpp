/*
 * Installs bindings as Lua globals, removes them, and raises the script errors they report under
 * their Lua name.
 */
#include "script/ScriptBinding.h"

#include <cstdlib>

namespace script_binding {

// tolua's wording for a failed argument test: the Lua name, then the argument.
void RaiseArgumentError(lua_State* L, int argument, const char* expected) {
  const char* name = lua_tostring(L, lua_upvalueindex(2));
  lua_pushfstring(L, "error in function '%s'.\n     argument #%d is '%s'; '%s' expected.\n", name != nullptr ? name : "?",
                  argument, ScriptValueTypeName(L, argument), expected);
  // Raises the value on top of the stack, which is the message just pushed.
  lua_error(L);
  std::abort();  // lua_error does not return
}

void RaiseRoutineError(lua_State* L, const char* what) {
  const char* name = lua_tostring(L, lua_upvalueindex(2));
  lua_pushfstring(L, "error in function '%s'.\n     %s\n", name != nullptr ? name : "?", what);
  lua_error(L);
  std::abort();
}

}  // namespace script_binding

void RegisterScriptBindings(lua_State* L, CScriptManager& manager, const ScriptBindingEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    lua_pushstring(L, entries[i].name);
    // The push order fixes the upvalue numbers: the manager is 1, read by ManagerOf, and the name
    // is 2, read by the error functions. Only the manager's address is stored, so it must outlive
    // the bindings.
    lua_pushlightuserdata(L, &manager);
    lua_pushstring(L, entries[i].name);
    lua_pushcclosure(L, entries[i].function, 2);
    lua_rawset(L, LUA_GLOBALSINDEX);
  }
}

void UnregisterScriptBindings(lua_State* L, const ScriptBindingEntry* entries, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    lua_pushstring(L, entries[i].name);
    lua_pushnil(L);
    lua_rawset(L, LUA_GLOBALSINDEX);
  }
}
