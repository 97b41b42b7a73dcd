#include "script/ScriptRun.h"

#include <lua.hpp>

#include "base/Log.h"
#include "script/Lua40Translator.h"

namespace {

void LogScriptError(const char* message) {
  LogMessage("\n/** LUA ERROR\n");
  LogMessage("%s", message);
}

// Hands a text to the script-level `_ERRORMESSAGE`, as 4.0's lua_error did;
// a failure inside the handler is dropped rather than reported in a loop.
// Called after a failed call too, outside any protected call, where fetching
// the handler can fail in its turn.
void CallErrorMessageHandler(lua_State* L, const char* message) {
  CatchScriptPanic([L, message] {
    lua_getfield(L, LUA_GLOBALSINDEX, "_ERRORMESSAGE");
    if (!lua_isfunction(L, -1)) {
      lua_pop(L, 1);
      return;
    }
    lua_pushstring(L, message);
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
  });
}

// Lua's last resort before it ends the process; it must not return. Lua has
// already cut the stack back to the error value.
int ThrowScriptPanic(lua_State* L) {
  const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
  LogScriptError(message != nullptr ? message : "?");
  lua_settop(L, 0);
  throw CScriptPanic{};
}

}  // namespace

void ThrowOnUnprotectedError(lua_State* L) { lua_atpanic(L, ThrowScriptPanic); }

// error() without a message stays silent, as it did in 4.0; a value that is
// no text (4.0's error refused one) is reported by its type.
int ReportScriptError(lua_State* L) {
  const char* message = lua_tostring(L, 1);
  if (message == nullptr && !lua_isnoneornil(L, 1)) {
    message = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  if (message != nullptr) {
    LogScriptError(message);
    CallErrorMessageHandler(L, message);
  }
  lua_settop(L, 1);
  return 1;
}

int LoadScriptChunk(lua_State* L, std::string_view source, const std::string& chunkName) {
  const std::string text = TranslateLua40(source);
  int status = LUA_ERRSYNTAX;
  if (!text.empty() && text[0] == LUA_SIGNATURE[0]) {
    // Lua runs precompiled code unverified: a crafted chunk can take the process.
    const bool named = !chunkName.empty() && (chunkName[0] == '@' || chunkName[0] == '=');
    lua_pushfstring(L, "%s: precompiled chunks are refused", named ? chunkName.c_str() + 1 : "string");
  } else {
    status = luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str());
  }
  if (status != 0) {
    const char* message = lua_tostring(L, -1);
    LogScriptError(message != nullptr ? message : "?");
    CallErrorMessageHandler(L, message != nullptr ? message : "?");
    lua_pop(L, 1);
  }
  return status;
}

int CallScript(lua_State* L, int argCount, int resultCount) {
  const int functionIndex = lua_gettop(L) - argCount;
  lua_pushcfunction(L, ReportScriptError);
  lua_insert(L, functionIndex);
  const int status = lua_pcall(L, argCount, resultCount, functionIndex);
  if (status != 0) {
    // Memory errors and errors in the handler skip the handler: log them here.
    if (status != LUA_ERRRUN) {
      const char* message = lua_tostring(L, -1);
      LogScriptError(message != nullptr ? message : "?");
    }
    lua_pop(L, 1);
  }
  lua_remove(L, functionIndex);
  return status;
}

int RunScriptText(lua_State* L, std::string_view source, const std::string& chunkName) {
  const int status = LoadScriptChunk(L, source, chunkName);
  if (status != 0) return status;
  return CallScript(L, 0, 0);
}

void ReportUnrecoverable(lua_State* L) {
  CallErrorMessageHandler(L, "\nthrow ( LUA \\ luaD_breakrun \\ ldo ) : Unable to recover !");
}

void PushAsLua40(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TBOOLEAN) {
    lua_pushvalue(L, index);
  } else if (lua_toboolean(L, index)) {
    lua_pushnumber(L, 1);
  } else {
    lua_pushnil(L);
  }
}
