/*
 * Rebuilds the debug functions of Lua 4.0 on the 5.1 API. The scripts' call and line hooks live in
 * the registry, and one C hook, RunHook, looks them up by event and calls them; InstallHooks must
 * run after each change so that the mask matches what is stored. The other functions query a stack
 * level or a function, then rename or hide what 4.0 did not have.
 */
#include "script/Lua40DebugLibrary.h"

#include <cstring>

#include <lua.hpp>

namespace {

// Registry keys of the scripts' two hooks.
char g_callHookKey;
// Only the addresses matter: as light userdata they are two distinct keys that no script value can
// equal by chance.
char g_lineHookKey;

// The options 4.0 knew; 5.1's "L" is refused as 4.0 refused any other.
constexpr const char* kInfoOptions = "Slunf";

// Leaves exactly one value on the stack, nil when no hook is stored; the caller must pop or return
// it.
void PushHook(lua_State* L, void* key) {
  lua_pushlightuserdata(L, key);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

bool HasHook(lua_State* L, void* key) {
  PushHook(L, key);
  const bool has = lua_isfunction(L, -1);
  lua_pop(L, 1);
  return has;
}

// 4.0 had no tail calls: 5.1's tail return is a return.
void RunHook(lua_State* L, lua_Debug* ar) {
  const bool line = ar->event == LUA_HOOKLINE;
  PushHook(L, line ? &g_lineHookKey : &g_callHookKey);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  if (line) {
    lua_pushinteger(L, ar->currentline);
  } else {
    lua_pushstring(L, ar->event == LUA_HOOKCALL ? "call" : "return");
  }
  // The call is unprotected, so an error in the hook reaches the script that was running.
  lua_call(L, 1, 0);
}

void InstallHooks(lua_State* L) {
  const lua_Hook current = lua_gethook(L);
  // A foreign hook stays in place. The scripts' hooks are already stored, so a later call can
  // install them once it is gone.
  if (current != nullptr && current != RunHook) return;
  int mask = 0;
  if (HasHook(L, &g_callHookKey)) mask |= LUA_MASKCALL | LUA_MASKRET;
  if (HasHook(L, &g_lineHookKey)) mask |= LUA_MASKLINE;
  // With only a line hook the mask is LUA_MASKLINE; with neither hook it is 0 and the null
  // function uninstalls RunHook.
  lua_sethook(L, mask != 0 ? RunHook : nullptr, mask, 0);
}

// sethook(hook): the hook, or none without one; answers the previous hook.
int SetHook(lua_State* L, void* key) {
  // A missing argument becomes nil and extra ones are dropped, so the positions below are fixed.
  lua_settop(L, 1);
  if (!lua_isnil(L, 1)) luaL_checktype(L, 1, LUA_TFUNCTION);
  // The old hook is fetched before it is overwritten. The rawset pops the key and the new value,
  // which leaves the old one on top as the result; storing nil removes the entry.
  PushHook(L, key);
  lua_pushlightuserdata(L, key);
  lua_pushvalue(L, 1);
  lua_rawset(L, LUA_REGISTRYINDEX);
  InstallHooks(L);
  return 1;
}

int SetCallHook(lua_State* L) { return SetHook(L, &g_callHookKey); }
int SetLineHook(lua_State* L) { return SetHook(L, &g_lineHookKey); }

void SetStringField(lua_State* L, const char* name, const char* value) {
  lua_pushstring(L, value);
  lua_setfield(L, -2, name);
}

void SetNumberField(lua_State* L, const char* name, int value) {
  lua_pushinteger(L, value);
  lua_setfield(L, -2, name);
}

// 5.1 names a method call and a called upvalue, 4.0 knew neither.
const char* NameKind40(const char* kind) {
  if (std::strcmp(kind, "method") == 0) return "field";
  return std::strcmp(kind, "upvalue") == 0 ? "" : kind;
}

// Leaves the new table on top. The function's index must be absolute, since the table is pushed
// above it; it is 0 and unused without the option f.
void FillInfo(lua_State* L, const char* options, const lua_Debug& ar, int function) {
  lua_newtable(L);
  for (const char* option = options; *option != '\0'; ++option) {
    switch (*option) {
      case 'S':
        SetStringField(L, "source", ar.source);
        SetStringField(L, "short_src", ar.short_src);
        SetNumberField(L, "linedefined", ar.linedefined);
        SetStringField(L, "what", std::strcmp(ar.what, "tail") == 0 ? "Lua" : ar.what);
        break;
      case 'l':
        SetNumberField(L, "currentline", ar.currentline);
        break;
      case 'u':
        SetNumberField(L, "nups", ar.nups);
        break;
      case 'n':
        if (ar.name != nullptr) SetStringField(L, "name", ar.name);
        SetStringField(L, "namewhat", NameKind40(ar.namewhat));
        break;
      case 'f':
        lua_pushvalue(L, function);
        lua_setfield(L, -2, "func");
        break;
    }
  }
}

// getinfo(function or level [, options]): nil for a level past the stack.
int GetInfo(lua_State* L) {
  const char* options = luaL_optstring(L, 2, kInfoOptions);
  // For "Sx" the accepted run is 1 but the length is 2, so it is refused. This also keeps a
  // script's own ">" from reaching lua_getinfo, which would take it as a request to pop a
  // function.
  if (std::strspn(options, kInfoOptions) != std::strlen(options)) return luaL_argerror(L, 2, "invalid option");
  lua_Debug ar;
  const char* request = options;
  if (lua_type(L, 1) == LUA_TNUMBER) {
    if (lua_getstack(L, static_cast<int>(lua_tointeger(L, 1)), &ar) == 0) {
      lua_pushnil(L);
      return 1;
    }
  } else if (lua_isfunction(L, 1)) {
    // With ">" lua_getinfo pops the function from the top, so the copy is pushed after the request
    // string, which stays on the stack and remains valid.
    request = lua_pushfstring(L, ">%s", options);
    lua_pushvalue(L, 1);
  } else {
    return luaL_argerror(L, 1, "function or level expected");
  }
  lua_getinfo(L, request, &ar);
  // For the option f lua_getinfo has just pushed the function, so its index is the current top.
  const int function = std::strchr(options, 'f') != nullptr ? lua_gettop(L) : 0;
  FillInfo(L, options, ar, function);
  return 1;
}

// The record of the level, raising 4.0's error when the stack is shallower.
lua_Debug StackLevel(lua_State* L) {
  lua_Debug ar;
  // luaL_argerror does not return, so the record is filled whenever this function does.
  if (lua_getstack(L, luaL_checkint(L, 1), &ar) == 0) luaL_argerror(L, 1, "level out of range");
  return ar;
}

// 5.1 also shows the stack's temporaries, named "(*temporary)"; 4.0 stopped
// at the last active local.
bool IsLocalName(const char* name) { return name != nullptr && name[0] != '('; }

int GetLocal(lua_State* L) {
  const lua_Debug ar = StackLevel(L);
  const char* name = lua_getlocal(L, &ar, luaL_checkint(L, 2));
  if (!IsLocalName(name)) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushstring(L, name);
  // lua_getlocal left the value on top; the name goes beneath it, so the script gets name, then
  // value.
  lua_insert(L, -2);
  return 2;
}

int SetLocal(lua_State* L) {
  const lua_Debug ar = StackLevel(L);
  const int index = luaL_checkint(L, 2);
  luaL_checkany(L, 3);
  // The name is looked up before anything is written, so that a temporary is refused rather than
  // overwritten.
  const char* name = lua_getlocal(L, &ar, index);
  if (name != nullptr) lua_pop(L, 1);
  if (!IsLocalName(name)) {
    lua_pushnil(L);
    return 1;
  }
  // Drops extra arguments: lua_setlocal takes the new value from the top of the stack.
  lua_settop(L, 3);
  lua_pushstring(L, lua_setlocal(L, &ar, index));
  return 1;
}

}  // namespace

void OpenLua40DebugLibrary(lua_State* L) {
  lua_register(L, "getinfo", GetInfo);
  lua_register(L, "getlocal", GetLocal);
  lua_register(L, "setlocal", SetLocal);
  lua_register(L, "setcallhook", SetCallHook);
  lua_register(L, "setlinehook", SetLineHook);
}
