/*
 * Gives a Lua 5.1 state the globals that a 4.0 script expects. Functions that need the engine or
 * the disk are C functions registered first; the rest is a Lua chunk that receives the error
 * handler and the folder test, keeps the 5.1 libraries in its locals, defines the 4.0 names over
 * them and finally removes the 5.1 globals. The 5.1 libraries must therefore be open before
 * OpenLua40Library runs. The two chunk runners, dostring and dofile, share one path for loading,
 * calling and reporting errors.
 */
#include "script/Lua40Library.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <lua.hpp>

#include "base/Application.h"
#include "base/Log.h"
#include "platform/system/Process.h"
#include "script/Lua40DebugLibrary.h"
#include "script/ScriptFileSource.h"
#include "script/ScriptHost.h"
#include "script/ScriptRun.h"

namespace {

// 4.0's answer of dostring and dofile: the chunk's results (a true value when
// it gave none), or nil and the name of the error.
int RunAndPassResults(lua_State* L, std::string_view source, const std::string& chunkName) {
  // Remembers the height of the stack, so that whatever lies above it later is known to come from
  // the chunk.
  const int base = lua_gettop(L);
  int status = LoadScriptChunk(L, source, chunkName);
  // The chunk runs only if it compiled. LUA_MULTRET keeps all its results, as their number is not
  // known beforehand.
  if (status == 0) status = CallScript(L, 0, LUA_MULTRET);
  if (status != 0) {
    // Clears whatever the failed step left behind, so that the script gets exactly nil and the
    // name of the error.
    lua_settop(L, base);
    lua_pushnil(L);
    // Loading can end in a syntax or memory error, calling in the others; a status not listed here
    // counts as a run-time error.
    lua_pushstring(L, status == LUA_ERRSYNTAX ? "syntax error"
                      : status == LUA_ERRMEM  ? "memory error"
                      : status == LUA_ERRERR  ? "error in error handling"
                                              : "run-time error");
    return 2;
  }
  // A chunk that ends with "return 1, 2, 3" over a base of 0 leaves the top at 3, so three values
  // are passed on. A chunk that returns a single nil still has one result and gives that nil.
  const int results = lua_gettop(L) - base;
  if (results > 0) return results;
  // Lua treats only nil and false as untrue, so even this null pointer passes a test such as "if
  // dostring(text) then".
  lua_pushlightuserdata(L, nullptr);  // 4.0's non-nil answer for a chunk without results
  return 1;
}

int DoString(lua_State* L) {
  size_t length = 0;
  // The length comes from Lua rather than from a terminator, so a text with zero bytes in it is
  // passed on whole.
  const char* text = luaL_checklstring(L, 1, &length);
  // Without a second argument the text itself names the chunk, so messages about it can quote its
  // beginning.
  const char* name = luaL_optstring(L, 2, text);
  lua_settop(L, 0);
  return RunAndPassResults(L, std::string_view(text, length), name);
}

int DoFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  // The file is read into a string of its own before anything is compiled, so a file that cannot
  // be read is told apart from one with a syntax error.
  const std::optional<std::string> source = ReadDiskFile(path);
  if (!source) {
    // Same form as the errors of RunAndPassResults: nil first, then the name, so a script can test
    // both kinds alike.
    lua_pushnil(L);
    lua_pushstring(L, "file error");
    return 2;
  }
  // By Lua's convention a leading "@" marks the name as a file, so messages show the path instead
  // of quoting source. The name is built before the stack is cleared, because path points into the
  // argument that the clearing drops.
  const std::string chunkName = std::string("@") + path;
  lua_settop(L, 0);
  return RunAndPassResults(L, *source, chunkName);
}

// isFolder(name): opened for reading, a folder would give a handle that reads
// nothing; the file functions refuse it instead.
int IsFolder(lua_State* L) {
  std::error_code error;
  // The overload with an error code does not throw, which matters because the caller is Lua. A
  // path that is missing or cannot be examined gives false, and the library's open then goes on to
  // io.open, which reports its own error.
  lua_pushboolean(L, std::filesystem::is_directory(luaL_checkstring(L, 1), error));
  return 1;
}

// 4.0's default alert went to the standard error stream.
int Alert(lua_State* L) {
  // No line break is added: the library's _ERRORMESSAGE puts one at the end of the text it passes.
  // It looks _ALERT up as a global at each call, so a script can put its own function in this
  // one's place.
  std::fputs(luaL_checkstring(L, 1), stderr);
  return 0;
}

// 4.0's exit ended the process at once, past the engine's own end: the
// player's settings and the game's files would not be written. It asks for
// the engine's quit instead, which ends the program with the code at the
// next frame; the script goes on to the end of its call meanwhile.
int Exit(lua_State* L) {
  // The host travels as the closure's first upvalue, set where exit is registered; registering
  // this function without it would leave a null pointer here.
  auto* host = static_cast<CScriptHost*>(lua_touserdata(L, lua_upvalueindex(1)));
  host->PostQuitMessage(luaL_optint(L, 1, EXIT_SUCCESS));
  return 0;
}

// 4.0's execute handed the text to the system's shell. The program runs
// without one, its arguments split as the engine's own command line is: a
// script that builds a command from a name the player typed cannot make the
// shell run something else.
int Execute(lua_State* L) {
  // The program's result goes back to the script as a number. A missing argument raises a Lua
  // error before anything is started.
  lua_pushinteger(L, plat::RunProgram(SplitCommandLine(luaL_checkstring(L, 1))));
  return 1;
}

// The rest is plain Lua over the 5.1 libraries. It receives the engine's
// error handler, and keeps its own copies of the base functions that the
// script API later replaces (tonumber, tostring).
constexpr const char* kLibrary = R"LUA(
local reportError, isFolder = ...
local _G, string, table, math, io, os = _G, string, table, math, io, os
local rawget, rawset, type, next, select, unpack, xpcall = rawget, rawset, type, next, select, unpack, xpcall
local tonumber, raise = tonumber, error
local floor, ceil = math.floor, math.ceil

local function trunc(x)
  if x >= 0 then return floor(x) end
  return ceil(x)
end

-- A number argument, converted from a numeric text as 4.0 converted it.
local function integer(x, position, name)
  local n = tonumber(x)
  if not n then raise("bad argument #" .. position .. " to `" .. name .. "' (number expected)", 3) end
  return trunc(n)
end

local function pack(...) return { n = select("#", ...), ... } end

-- The translated `for k, v in t` loops call this name, which no script can
-- take (the translation renames script names that start with lua40_).
lua40_next = next

-- Strings.
strlen, strsub, strlower, strupper = string.len, string.sub, string.lower, string.upper
strchar, strrep, strbyte, ascii = string.char, string.rep, string.byte, string.byte
local stringFind, stringFormat, stringGsub, stringSub = string.find, string.format, string.gsub, string.sub

-- Any fourth argument, even nil, made a plain search in 4.0.
function strfind(s, pattern, init, ...)
  if select("#", ...) > 0 then return stringFind(s, pattern, init, true) end
  return stringFind(s, pattern, init)
end

-- 4.0 gave %o, %u, %x and %X the 32 bits of an unsigned int, %d and %i a
-- 32-bit int (a number beyond its range became its lowest value, as the
-- processor converts it), and took `%d$` (d from 1 to 9) as "the d-th
-- argument"; 5.1 knows none of these.
local concat = table.concat
local unsigned = {o = true, u = true, x = true, X = true}
local signed = {d = true, i = true}
local function int32(x)
  local n = trunc(x)
  if n >= -2147483648 and n <= 2147483647 then return n end
  return -2147483648
end
function format(text, ...)
  local args = pack(...)
  local pieces, values, count, sequential, position = {}, {}, 0, 0, 1
  while true do
    local start = stringFind(text, "%", position, true)
    if not start then break end
    local _, stop, digit = stringFind(text, "^(%d)%$", start + 1)
    local index = tonumber(digit)
    local _, last, modifiers, conversion = stringFind(text, "^([-+ #0]*%d*%.?%d*)(.?)", (stop or start) + 1)
    pieces[#pieces + 1] = stringSub(text, position, start) .. modifiers .. conversion
    if conversion ~= "%" and conversion ~= "" then
      if not index then
        sequential = sequential + 1
        index = sequential
      end
      local value, number = args[index], tonumber(args[index])
      if number and unsigned[conversion] then value = trunc(number) % 4294967296 end
      if number and signed[conversion] then value = int32(number) end
      count = count + 1
      values[count] = value
    end
    position = last + 1
  end
  pieces[#pieces + 1] = stringSub(text, position)
  return stringFormat(concat(pieces), unpack(values, 1, count))
end

-- Whether a pattern holds a capture: a `(` that is not escaped, in a set
-- or the bracket of a %b.
local function hasCaptures(pattern)
  local i, length = 1, string.len(pattern)
  while i <= length do
    local c = stringSub(pattern, i, i)
    if c == "(" then return true end
    if c == "%" then
      i = i + (stringSub(pattern, i + 1, i + 1) == "b" and 4 or 2)
    elseif c == "[" then
      i = i + 1
      if stringSub(pattern, i, i) == "^" then i = i + 1 end
      if stringSub(pattern, i, i) == "]" then i = i + 1 end
      while i <= length and stringSub(pattern, i, i) ~= "]" do
        i = i + (stringSub(pattern, i, i) == "%" and 2 or 1)
      end
      i = i + 1
    else
      i = i + 1
    end
  end
  return false
end

-- A replacement function received the captures only (none without them),
-- and one that gives no text or number replaced the match by nothing; 5.1
-- passes the whole match and keeps it.
function gsub(s, pattern, replacement, n)
  if type(replacement) == "function" then
    local produce, captures = replacement, hasCaptures(pattern)
    replacement = function(...)
      local value
      if captures then value = produce(...) else value = produce() end
      local kind = type(value)
      if kind == "string" or kind == "number" then return value end
      return ""
    end
  end
  return stringGsub(s, pattern, replacement, n)
end

-- Tables: 4.0 counts an array by its field n, else by its largest numeric key.
function getn(t)
  local n = rawget(t, "n")
  if type(n) == "number" then return trunc(n) end
  local max = 0
  for k, v in next, t do
    if type(k) == "number" and k > max then max = k end
  end
  return trunc(max)
end
local getn = getn

function tinsert(t, ...)
  local count = select("#", ...)
  local n = getn(t)
  local pos, value = n + 1, (select(count, ...))
  if count > 1 then pos = integer((...), 2, "tinsert") end
  rawset(t, "n", n + 1)
  for i = n, pos, -1 do rawset(t, i + 1, rawget(t, i)) end
  rawset(t, pos, value)
end

function tremove(t, pos)
  local n = getn(t)
  pos = pos and integer(pos, 2, "tremove") or n
  if n <= 0 then return end
  local removed = rawget(t, pos)
  for i = pos, n - 1 do rawset(t, i, rawget(t, i + 1)) end
  rawset(t, "n", n - 1)
  rawset(t, n, nil)
  return removed
end

function foreach(t, f)
  for k, v in next, t do
    local result = f(k, v)
    if result ~= nil then return result end
  end
end

function foreachi(t, f)
  for i = 1, getn(t) do
    local result = f(i, t[i])
    if result ~= nil then return result end
  end
end

-- 4.0 sorted the first getn(t) items; 5.1's sort counts by the border.
function sort(t, comp)
  local n = getn(t)
  local items = {}
  for i = 1, n do items[i] = rawget(t, i) end
  table.sort(items, comp)
  for i = 1, n do rawset(t, i, items[i]) end
end

-- Calls and globals.
function call(f, args, mode, ...)
  local n = getn(args)
  if not (mode and string.find(mode, "x", 1, true)) then return f(unpack(args, 1, n)) end
  local saved = _ERRORMESSAGE
  if select("#", ...) > 0 then _ERRORMESSAGE = (...) end
  local results = pack(xpcall(function() return f(unpack(args, 1, n)) end, reportError))
  _ERRORMESSAGE = saved
  if results[1] then return unpack(results, 2, results.n) end
  return nil
end

-- The names the translation gives to globals that 4.0 scripts write as
-- true, false or lua40_...
local function globalName(name)
  if name == "true" or name == "false" or (type(name) == "string" and stringSub(name, 1, 6) == "lua40_") then
    return "lua40_" .. name
  end
  return name
end
function globals() return _G end
function getglobal(name) return _G[globalName(name)] end
function setglobal(name, value) _G[globalName(name)] = value end
function rawgetglobal(name) return rawget(_G, globalName(name)) end
function rawsetglobal(name, value) rawset(_G, globalName(name), value) end

-- 4.0's error handed the message on as it was (5.1 puts the position
-- first), and raised without one when called without one; a message that
-- is neither text nor number was refused as any library function refuses
-- an argument.
function error(...)
  local message = ...
  local kind = type(message)
  if select("#", ...) > 0 and kind ~= "string" and kind ~= "number" then
    raise("bad argument #1 to `error' (string expected, got " .. kind .. ")", 0)
  end
  raise(message, 0)
end
local collect = collectgarbage
function collectgarbage() collect("collect") end

function _ERRORMESSAGE(message)
  if _ALERT then _ALERT("error: " .. message .. "\n") end
end

-- Mathematics: 4.0 measured angles in degrees.
local rad, deg = math.rad, math.deg
function sin(x) return math.sin(rad(x)) end
function cos(x) return math.cos(rad(x)) end
function tan(x) return math.tan(rad(x)) end
function asin(x) return deg(math.asin(x)) end
function acos(x) return deg(math.acos(x)) end
function atan(x) return deg(math.atan(x)) end
function atan2(y, x) return deg(math.atan2(y, x)) end
for _, name in next, {"abs", "ceil", "floor", "sqrt", "exp", "log", "log10", "frexp", "ldexp",
                      "min", "max", "deg", "rad", "random", "randomseed"} do
  _G[name] = math[name]
end
mod = math.fmod
PI = math.pi

-- Files: 4.0 kept a current input and output file.
local function isFile(x) return io.type(x) == "file" end
function write(...)
  local first = ...
  local ok, err
  if isFile(first) then ok, err = first:write(select(2, ...)) else ok, err = io.write(...) end
  if ok then return 1 end
  return nil, err
end
function read(...)
  local first = ...
  if isFile(first) then return first:read(select(2, ...)) end
  return io.read(...)
end
local function open(name, mode)
  if type(name) == "string" and isFolder(name) then return nil, name .. ": Is a directory" end
  return io.open(name, mode)
end
function readfrom(name)
  if name == nil then io.input():close(); io.input(io.stdin); return 1 end
  local file, err = open(name, "r")
  if not file then return nil, err end
  io.input(file)
  return file
end
local function setOutput(name, mode)
  if name == nil then io.output():close(); io.output(io.stdout); return 1 end
  local file, err = open(name, mode)
  if not file then return nil, err end
  io.output(file)
  return file
end
function writeto(name) return setOutput(name, "w") end
function appendto(name) return setOutput(name, "a") end
openfile = open
function closefile(file) return file:close() end
function seek(file, whence, offset) return file:seek(whence, offset) end
function flush(file) return (file or io.output()):flush() end
remove, rename, tmpname, getenv = os.remove, os.rename, os.tmpname, os.getenv
date, clock = os.date, os.clock
local osSetlocale = os.setlocale
function setlocale(locale, category)
  if type(locale) ~= "string" then raise("bad argument #1 to `setlocale' (string expected)", 2) end
  return osSetlocale(locale, category or "all")
end

-- The globals 5.1 added: a 4.0 script never saw them, and os.execute or
-- os.exit would reach the process past the engine. The library keeps what
-- it uses of them in its own locals.
for _, name in next, {"_G", "string", "table", "math", "io", "os", "debug", "coroutine", "package", "require",
                      "module", "load", "loadfile", "loadstring", "pcall", "xpcall", "select", "unpack", "ipairs",
                      "pairs", "getfenv", "setfenv", "getmetatable", "setmetatable", "rawequal", "newproxy",
                      "gcinfo"} do
  rawset(_G, name, nil)
end
)LUA";

}  // namespace

// Gives false, with a message in the log, when the Lua part does not compile or does not run; the
// C functions registered up to then stay in the state. The host is kept by address, so it must
// live as long as scripts can call exit.
bool OpenLua40Library(lua_State* L, CScriptHost& host) {
  // Both replace or add plain globals. The 5.1 dofile raises its errors, while this one answers
  // nil and a name, as 4.0 scripts check for.
  lua_register(L, "dostring", DoString);
  lua_register(L, "dofile", DoFile);
  lua_register(L, "_ALERT", Alert);
  lua_pushlightuserdata(L, &host);
  // The closure takes the pointer pushed just before it off the stack and keeps it as its upvalue,
  // so nothing is left over once the global is set.
  lua_pushcclosure(L, Exit, 1);
  lua_setglobal(L, "exit");
  lua_register(L, "execute", Execute);
  // These stay reachable as globals of their own, while the chunk below removes the 5.1 table
  // "debug".
  OpenLua40DebugLibrary(L);
  // The text is 5.1 Lua, with "#", "%" and "..." in expressions, so it goes straight to the 5.1
  // compiler. The "=" makes messages show the name lua40 as it stands. This step only compiles;
  // none of the 4.0 names written in Lua exist yet.
  if (luaL_loadbuffer(L, kLibrary, std::char_traits<char>::length(kLibrary), "=lua40") != 0) {
    // The text belongs to the value on the stack, so it may be popped only after it has been
    // logged. An error value that is not text gives null, hence the "?".
    const char* message = lua_tostring(L, -1);
    LogMessage("Erreur ( OpenLua40Library ) : Chargement de la bibliothèque Lua 4.0 impossible : %s",
               message != nullptr ? message : "?");
    lua_pop(L, 1);
    return false;
  }
  // The order must match the chunk's first line, "local reportError, isFolder = ...": swapped,
  // call would use the folder test as its error handler and open would ask the handler about
  // folders.
  lua_pushcfunction(L, ReportScriptError);
  lua_pushcfunction(L, IsFolder);
  // Running the chunk is what defines the functions, for instance sin(90) giving 1 from degrees,
  // or format turning -1 under %u into 4294967295. Its order matters: it first takes string,
  // table, math and the others into locals, then defines the 4.0 names, and clears the 5.1 globals
  // last. A failure halfway leaves part of the names defined, so the state is not fit for scripts.
  if (CallScript(L, 2, 0) != 0) {
    LogMessage("Erreur ( OpenLua40Library ) : Ouverture de la bibliothèque Lua 4.0 impossible !");
    return false;
  }
  // From here on names such as string, pairs and pcall are nil as globals. Code that needs them
  // must take them before this call, as the chunk does, and a function added to the chunk has to
  // use its locals.
  return true;
}
