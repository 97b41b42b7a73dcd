#pragma once

struct lua_State;

// Lua 4.0's debug library as globals: getinfo, getlocal, setlocal,
// setcallhook and setlinehook, with 4.0's levels (0 is the library function
// itself, 1 its caller), 4.0's fields and 4.0's hook arguments ("call" or
// "return" for the call hook, the line number for the line hook). The state
// has one hook: while another one is installed (the script debugger's link)
// the scripts' hooks are kept but not called.
void OpenLua40DebugLibrary(lua_State* L);
