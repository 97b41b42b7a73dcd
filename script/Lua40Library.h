#pragma once

class CScriptHost;
struct lua_State;

// The global function names of the Lua 4.0 standard libraries, over the 5.1
// libraries (which must be open: base, table, io, os, string, math):
// strings (strlen, strsub, strfind, gsub, format, ...), tables with 4.0's
// `n` field (getn, tinsert, tremove, foreach, foreachi, sort), `call`,
// `dostring` and `dofile` through the 4.0 translator, `_ALERT` and
// `_ERRORMESSAGE`, mathematics with angles in degrees (sin, cos, tan, asin,
// acos, atan, atan2), floor, mod, ..., the 4.0 file and system functions
// (read, write, readfrom, writeto, ..., setlocale, execute, exit) and the
// debug functions (Lua40DebugLibrary.h). `exit` asks the engine's quit of
// `host` instead of ending the process; `execute` runs its program without
// a shell. A file function refuses a folder with nil and a message. The
// globals 5.1 added (its library tables, `_G`, `pcall`, `require`, ...) are
// taken away. False (and logged) when the library could not be set up.
bool OpenLua40Library(lua_State* L, CScriptHost& host);
