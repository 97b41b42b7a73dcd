/*
 * Boxes engine pointers as Lua userdata, marked by one metatable per ScriptType.
 * RegisterScriptTypes must run first on a state: it puts the metatables and one cache per type in
 * the registry, where PushScriptObject finds the box a pointer already has and IsScriptObject the
 * metatable to compare.
 */
#include "script/ScriptTypes.h"

#include <lua.hpp>

namespace {

constexpr const char* kTypeNames[kScriptTypeCount] = {"CScript", "CPage", "CItem", "C3DVector", "CMenu", "CQuaternion"};

// Registry key of a type's cache of boxes by pointer (weak values).
void PushCache(lua_State* L, ScriptType type) {
  lua_pushfstring(L, "%s.values", ScriptTypeName(type));
  lua_rawget(L, LUA_REGISTRYINDEX);
}

}  // namespace

const char* ScriptTypeName(ScriptType type) { return kTypeNames[static_cast<int>(type)]; }

void RegisterScriptTypes(lua_State* L) {
  for (int i = 0; i < kScriptTypeCount; ++i) {
    const auto type = static_cast<ScriptType>(i);
    luaL_newmetatable(L, ScriptTypeName(type));
    lua_pushstring(L, ScriptTypeName(type));
    lua_setfield(L, -2, "__name");
    lua_pop(L, 1);

    // The key must match the one in PushCache. Weak values mean the cache alone keeps no box
    // alive: once no script holds it, a later push makes a new one.
    lua_pushfstring(L, "%s.values", ScriptTypeName(type));
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
}

void PushScriptObject(lua_State* L, ScriptType type, void* pointer) {
  if (pointer == nullptr) {
    lua_pushnil(L);
    return;
  }
  PushCache(L, type);
  lua_pushlightuserdata(L, pointer);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = pointer;
    luaL_getmetatable(L, ScriptTypeName(type));
    lua_setmetatable(L, -2);
    // The stack holds the cache, then the box; with the key and a copy of the box on top, the
    // cache sits at -4.
    lua_pushlightuserdata(L, pointer);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_remove(L, -2);
}

bool IsScriptObject(lua_State* L, int index, ScriptType type) {
  // Light userdata has a type code of its own and fails here. lua_getmetatable pushes nothing when
  // it returns 0, so this exit leaves the stack level.
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
  luaL_getmetatable(L, ScriptTypeName(type));
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return same;
}

void* ToScriptObject(lua_State* L, int index, ScriptType type) {
  return IsScriptObject(L, index, type) ? *static_cast<void**>(lua_touserdata(L, index)) : nullptr;
}

const char* ScriptValueTypeName(lua_State* L, int index) {
  if (index > lua_gettop(L)) return "no value";
  for (int i = 0; i < kScriptTypeCount; ++i) {
    if (IsScriptObject(L, index, static_cast<ScriptType>(i))) return kTypeNames[i];
  }
  return luaL_typename(L, index);
}
