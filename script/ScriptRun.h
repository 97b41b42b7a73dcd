#pragma once

#include <string>
#include <string_view>

struct lua_State;

// The one road from the engine into Lua. Every script text is translated from
// Lua 4.0 (Lua40Translator.h) before it is compiled, and every call runs under
// lua_pcall with the engine's message handler: a script error is written to the
// engine log as "\n/** LUA ERROR\n" and the message, handed to the script's
// `_ERRORMESSAGE`, and the call returns a non-zero status. Lua 5.1 ends the
// process on an unprotected error, so nothing here ever uses lua_call.

// What the engine does with the state outside lua_pcall (pushing values,
// reading globals) can still raise an error, an allocation failing above
// all, and Lua 5.1 then ends the process. The state's panic handler
// (ThrowOnUnprotectedError) logs such an error as a script error, empties the
// stack and throws this instead; every place where the engine works on the
// state catches it (CatchScriptPanic) and answers its default. It is no
// std::exception so that no handler meant for engine failures swallows it.
struct CScriptPanic {};

void ThrowOnUnprotectedError(lua_State* L);

// Runs `work`; after a panic the answer is `fallback`.
template <typename R, typename Work>
R CatchScriptPanic(R fallback, Work&& work) {
  try {
    return work();
  } catch (const CScriptPanic&) {
    return fallback;
  }
}

template <typename Work>
void CatchScriptPanic(Work&& work) {
  try {
    work();
  } catch (const CScriptPanic&) {
  }
}

// The message handler itself; also offered to the 4.0 library's `call`.
int ReportScriptError(lua_State* L);

// Translates and compiles `source`; on success the chunk is on the stack.
// A syntax error is logged like a run-time error and leaves nothing pushed;
// so is a precompiled chunk, which is refused.
int LoadScriptChunk(lua_State* L, std::string_view source, const std::string& chunkName);

// lua_pcall of the function below `argCount` arguments with the message handler;
// on failure the stack holds neither the function nor the arguments.
int CallScript(lua_State* L, int argCount, int resultCount);

// Load and run, dropping results (lua_dobuffer / lua_dostring / lua_dofile of 4.0).
int RunScriptText(lua_State* L, std::string_view source, const std::string& chunkName);

// What Lua 4.0 wrote when an error broke a call that no protected run caught;
// sent after a failed notification, whose 4.0 form was an unprotected call.
void ReportUnrecoverable(lua_State* L);

// Lua 4.0 had no booleans: a comparison gave 1 or nil. Engine readers of script
// results see the value at `index` through this mapping (true -> 1, false -> nil).
void PushAsLua40(lua_State* L, int index);
