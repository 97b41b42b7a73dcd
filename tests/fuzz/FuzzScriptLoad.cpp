// Script texts from outside, translated and compiled as the engine loads
// them (never run): any text gives a chunk or a refusal, and the Lua stack
// is as it was afterwards.
#include <cstdlib>
#include <string_view>

#include <lua.hpp>

#include "script/ScriptRun.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua_State* const L = luaL_newstate();
  const int top = lua_gettop(L);
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  if (LoadScriptChunk(L, source, "=fuzz") == 0) lua_pop(L, 1);
  if (lua_gettop(L) != top) std::abort();
  return 0;
}
