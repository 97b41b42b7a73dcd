#pragma once

struct lua_State;

// The global function names of the Lua 4.0 standard libraries, over the 5.1
// libraries (which must be open: base, table, io, os, string, math):
// strings (strlen, strsub, strfind, gsub, format, ...), tables with 4.0's
// `n` field (getn, tinsert, tremove, foreach, foreachi, sort), `call`,
// `dostring` and `dofile` through the 4.0 translator, `_ALERT` and
// `_ERRORMESSAGE`, mathematics with angles in degrees (sin, cos, tan, asin,
// acos, atan, atan2), floor, mod, ..., and the 4.0 file functions (read,
// write, readfrom, writeto, ...). `exit` and `execute` are left out: a
// script must not end or replace the engine's process. A file function
// refuses a folder with nil and a message. False (and logged) when the
// library could not be set up.
bool OpenLua40Library(lua_State* L);
