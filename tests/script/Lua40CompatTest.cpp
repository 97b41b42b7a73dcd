/*
 * Checks the Lua 4.0 support in two steps: the text that TranslateLua40 makes of a source, and
 * what 4.0 code does when it runs on a 5.1 state with the 4.0 library opened. The translator tests
 * compare exact output, spacing included, and one of them compiles a large script without running
 * it. The Lua40Snippets tests pass code to RunScriptText and read the global `r` back as text.
 * Within one snippet test the cases share a single Lua state, so globals left by one case are
 * still there for the next.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "FakeScriptHost.h"
#include "script/Lua40Library.h"
#include "script/Lua40Translator.h"
#include "script/ScriptRun.h"

namespace {

// For the translator tests `expected` is the translated text. For the snippet tests it is what Run
// makes of `r`, so a string result carries its own single quotes, as in 'abc3', while a number
// such as 14 has none.
struct TranslationCase {
  const char* source;
  const char* expected;
  const char* why;
};

// A 4.0 upvalue is a copy taken when the function is created, whereas a 5.1 closure shares the
// variable. A function that uses %x is therefore wrapped in a scope that first copies x into
// lua40_up_x. For a function expression that scope is a function called on the spot, because a
// value must come out of it; for a function statement a do block is enough. Each name is copied
// once, so %x + %y + %x makes two locals. Outside a function there is nothing to freeze, and the %
// before a name is just dropped.
TEST(Lua40Translator, RewritesOnlyWhatChangedBetween40And51) {
  // Several rows guard text that 5.1 would read differently. There `--[[` opens a block comment
  // and would swallow the next line, so a space goes after the dashes. A long string that nests
  // [[b]] gets [=[ and ]=], because a plain one would end at the first ]]. The words true and
  // false were ordinary names in 4.0, so they become variables, or string keys where they name a
  // field. A string without its end comes back unchanged, which leaves the error to the compiler.
  const TranslationCase cases[] = {
      {"local a = %b + %  c", "local a = b +   c", "upvalues lose their %"},
      {"for k,v in t do end", "for k,v in lua40_next, t do end", "table traversal gets an iterator"},
      {"for k, v in t.items do", "for k, v in lua40_next, t.items do", "any table expression"},
      {"for i = 1, 3 do end", "for i = 1, 3 do end", "numeric for untouched"},
      {"for k,v in next, t do", "for k,v in lua40_next, next, t do", "4.0 had no explicit iterator form"},
      {"x = true y = false", "x = lua40_true y = lua40_false", "reserved words become variables"},
      {"t.true = 1", "t[\"true\"] = 1", "field name keeps its key"},
      {"t = {true = 1, a = 2}", "t = {[\"true\"] = 1, a = 2}", "constructor key keeps its key"},
      {"t = {true, false}", "t = {lua40_true, lua40_false}", "list items are values"},
      {"s = 'a %b for k,v in t' -- %c true", "s = 'a %b for k,v in t' -- %c true", "strings and comments untouched"},
      {"s = \"x\\\"%y\"", "s = \"x\\\"%y\"", "escaped quote stays in the string"},
      {"--[[ not a block\nx = 1 --]]", "-- [[ not a block\nx = 1 --]]", "4.0 line comment stays a line"},
      {"s = [[a [[b]] c]]", "s = [=[a [[b]] c]=]", "nested long string gets level brackets"},
      {"s = [[plain]]", "s = [[plain]]", "simple long string untouched"},
      {"#!/bin/lua\nx = 1", "--#!/bin/lua\nx = 1", "first line comment"},
      {"x = a..b.. true", "x = a..b.. lua40_true", "concatenation is not a field access"},
      {"x = 1.5e+3 + .5", "x = 1.5e+3 + .5", "numbers untouched"},
      {"s = 'open", "s = 'open", "unterminated string left for the compiler"},
      {"s = [[open [[ x ]]", "s = [[open [[ x ]]", "unterminated long string left for the compiler"},
      {"s = [[a]]]]", "s = [[a]]]]", "text after a long string"},
      {"x = 5 % 3 --", "x = 5 % 3 --", "a % before no name, a comment at the end"},
      {"t.false", "t[\"false\"]", "field at the end of the text"},
      {"f = function() return %x + %y + %x end", "f = (function() local lua40_up_x, lua40_up_y = x, y return function() return lua40_up_x + lua40_up_y + lua40_up_x end end)()",
       "a function expression freezes its upvalues"},
      {"function T.f() return %x end", "do local lua40_up_x = x function T.f() return lua40_up_x end end",
       "a function statement freezes its upvalues"},
      {"f = function() if a then return 1 end end", "f = function() if a then return 1 end end",
       "a function without upvalues untouched"},
  };
  // EXPECT_EQ carries on after a failure, so one run reports each row that fails, with its reason.
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateLua40(c.source), c.expected) << c.why;
  }
}

// In 4.0 a comparison or a `not` gives 1 or nil, in 5.1 a boolean. `(a == b and 1 or nil)` turns
// true into 1 and false into nil. The parentheses are needed because `and` and `or` bind looser
// than the operators that may stand around the value. Where a condition merely tests the result,
// the text stays as it is, since false and nil act alike there.
TEST(Lua40Translator, EnclosesEachComparisonAndNotWhoseValueIsUsed) {
  // The reach of each operand decides where the parentheses go. In `x = not a == b` the `not`
  // binds tighter, so it is enclosed first and its 1 or nil is then compared with b, which nests
  // two enclosures. In `if (a == b) == 1` the inner comparison is an operand and must become 1 or
  // nil, while the outer one is just tested and stays bare.
  const TranslationCase cases[] = {
      {"x = a == b", "x = (a == b and 1 or nil)", "a comparison used as a value"},
      {"x = not a", "x = (not a and 1 or nil)", "a not used as a value"},
      {"x = a + 1 == b * 2 y = 2", "x = (a + 1 == b * 2 and 1 or nil) y = 2",
       "arithmetic binds tighter; the statement ends before the next name"},
      {"x = a .. b == c .. d", "x = (a .. b == c .. d and 1 or nil)", "concatenation binds tighter"},
      {"x = -a < b ^ 2", "x = (-a < b ^ 2 and 1 or nil)", "unary minus and power bind tighter"},
      {"x = not a == b", "x = ((not a and 1 or nil) == b and 1 or nil)", "not binds tighter than =="},
      {"x = a == b == c", "x = ((a == b and 1 or nil) == c and 1 or nil)", "comparisons chain to the left"},
      {"x = a < b and c or d", "x = (a < b and 1 or nil) and c or d", "and/or bind looser"},
      {"x = not (a == b)", "x = (not (a == b) and 1 or nil)", "not only tests its operand"},
      {"return not not a", "return (not not a and 1 or nil)", "an inner not is only tested"},
      {"f(o:m \"s\" == t {1}, g[i].k ~= (h)(2))",
       "f((o:m \"s\" == t {1} and 1 or nil), (g[i].k ~= (h)(2) and 1 or nil))",
       "calls with string and table arguments, fields, indexes as operands"},
      {"t = {a == b, [c < d] = e > f; g = not h}",
       "t = {(a == b and 1 or nil), [(c < d and 1 or nil)] = (e > f and 1 or nil); g = (not h and 1 or nil)}",
       "constructor items, keys and values"},
      {"x = function(a) return a >= 1 end", "x = function(a) return (a >= 1 and 1 or nil) end",
       "inside a function expression"},
      {"local f = function() return %x == 1 end",
       "local f = (function() local lua40_up_x = x return function() return (lua40_up_x == 1 and 1 or nil) end end)()",
       "inside a function that freezes upvalues"},
      {"if a == b and not c then while x ~= y or (not z) do end end",
       "if a == b and not c then while x ~= y or (not z) do end end", "conditions only test them"},
      {"repeat until x and a <= b", "repeat do end until x and a <= b", "until only tests them"},
      {"if (a == b) == 1 then elseif not a == b then end",
       "if ((a == b and 1 or nil)) == 1 then elseif (not a and 1 or nil) == b then end",
       "a condition compares the values"},
      {"if f(a == b) or (a < b).k then end", "if f((a == b and 1 or nil)) or ((a < b and 1 or nil)).k then end",
       "an argument or an indexed value inside a condition"},
      {"x = a ==\n b -- c == d\n s = \"e == f\" .. [[g == h]]",
       "x = (a ==\n b and 1 or nil) -- c == d\n s = \"e == f\" .. [[g == h]]",
       "lines, comments and strings kept"},
      {"x = a == ", "x = a == ", "a syntax error is left to the compiler"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateLua40(c.source), c.expected) << c.why;
  }
}

// Nesting deeper than the compiler takes must not exhaust the stack either.
TEST(Lua40Translator, LeavesTooDeepNestingToTheCompiler) {
  // One comparison inside 100,000 pairs of parentheses. At a shallow depth `a == b` used as a
  // value would be enclosed, so getting the same text back shows that nothing at all was
  // rewritten, not even in part.
  const std::string source = "x = " + std::string(100000, '(') + "a == b" + std::string(100000, ')');
  EXPECT_EQ(TranslateLua40(source), source);
}

// Every statement and expression form of the 4.0 scripts; repeated into a
// large script, whose translation must compile and keep its lines.
constexpr const char* kMixedBlock = R"(do -- a room, written for Lua 4.0
  ROOM = {name = "room", [1] = 'a'; n = 1, true = 1, false}
  local items, count = {}, 0
  function ROOM.Initialize(self, ...)
    local a, b = arg[1] or 1, 2
    if a == b then a = not b elseif a ~= b and not (a < b) then b = a <= b else a = a >= b end
    while a < 10 and (a == 1) ~= nil do a = a + (a > 0) end
    repeat count = count + 1 until count >= 3 or not count
    for i = 1, getn(%items), (1 < 2) do tinsert(%items, i == 1) end
    for k, v in %items do %items[k] = v == nil end
    local f = function(x) return x == %a, not x, -x < 2 ^ x .. "" end
    ROOM:Method "s" ROOM:Method {a == b} ROOM.t = {a == b; [a < b] = not a, f = function() return %a > %b end}
    x = a == b y = not x z = getn(%items) == 0 and -1 or 1
    local s = [[long [[nested]] == text]] .. 'q == "q"' --[[ a line comment == in 4.0
    return a == b, (a < b)
  end
  function ROOM:Method(v) return self.name ~= v end
  local function helper(x) local y = x == true; return; end
  ROOM.values = {ROOM.Initialize(ROOM, 1)}
end
)";

TEST(Lua40Translator, ALargeMixedScriptCompilesWithItsLines) {
  // Whole blocks are appended until the text reaches 262144 bytes (256 << 10), so it never ends in
  // the middle of a statement. Each block is a do ... end scope: its locals end with it, and the
  // copies do not add up towards the 200 locals that 5.1 allows in one function.
  std::string source;
  while (source.size() < (256 << 10)) source += kMixedBlock;
  const std::string text = TranslateLua40(source);
  // A source left to the compiler comes back unchanged and would pass the line count below; this
  // check rules that out.
  EXPECT_NE(text, source);
  // Error messages and getinfo go by line number, so a rewrite may lengthen a line but must not
  // add or remove one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(source.begin(), source.end(), '\n'));
  lua_State* state = luaL_newstate();
  // luaL_loadbuffer compiles without running, so the calls in the block need no working ROOM. On
  // failure it leaves its message on top of the stack, where lua_tostring reads it. The leading
  // '=' makes messages name the chunk simply `mixed`.
  EXPECT_EQ(luaL_loadbuffer(state, text.data(), text.size(), "=mixed"), 0) << lua_tostring(state, -1);
  lua_close(state);
}

// A state with the libraries the script manager opens, for running snippets.
class Lua40Snippets : public ::testing::Test {
 protected:
  void SetUp() override {
    m_state = luaL_newstate();
    luaL_openlibs(m_state);
    // Must come after luaL_openlibs, which defines 5.1 globals such as `os` and `pairs`; in the
    // other order they would be back within the scripts' reach.
    OpenLua40Library(m_state, m_host);
  }
  // Closing the state here, before the members are destroyed, keeps m_host alive for as long as
  // the state that was opened with it.
  void TearDown() override { lua_close(m_state); }

  // Runs `code` and answers the global `r` as text ("nil" when absent), read
  // as the engine reads script results unless `asScriptsSeeIt` asks for the
  // value itself (a boolean reads "true" or "false").
  std::string Run(const char* code, bool asScriptsSeeIt = false) {
    // A failing snippet is reported but does not end the function, and `r` may then still hold the
    // result of an earlier one. The same goes for a snippet that never assigns `r`.
    EXPECT_EQ(RunScriptText(m_state, code, "=snippet"), 0) << code;
    lua_getglobal(m_state, "r");
    // The raw copy keeps a boolean visible as one, while PushAsLua40 would present it as the
    // engine reads it. Either way the value to describe ends up on top of the stack.
    if (asScriptsSeeIt) {
      lua_pushvalue(m_state, -1);
    } else {
      PushAsLua40(m_state, -1);
    }
    std::string text = "nil";
    // lua_type is asked because lua_isnumber and lua_isstring also accept values that merely
    // convert: the string '13' would pass for a number and the number 13 for a string, and the
    // result could not tell them apart.
    if (lua_type(m_state, -1) == LUA_TBOOLEAN) {
      text = lua_toboolean(m_state, -1) ? "true" : "false";
    } else if (lua_type(m_state, -1) == LUA_TNUMBER) {
      char buffer[64];
      // Six significant digits absorb the small rounding errors of conversions to degrees, and
      // whole numbers print without a decimal point.
      std::snprintf(buffer, sizeof buffer, "%.6g", lua_tonumber(m_state, -1));
      text = buffer;
    } else if (lua_type(m_state, -1) == LUA_TSTRING) {
      text = std::string("'") + lua_tostring(m_state, -1) + "'";
    } else if (!lua_isnil(m_state, -1)) {
      text = luaL_typename(m_state, -1);
    }
    // `text` holds its own copy by now, so emptying the stack cannot invalidate it, and the next
    // Run starts from a clean index 1.
    lua_settop(m_state, 0);
    return text;
  }

  CFakeScriptHost m_host;
  lua_State* m_state = nullptr;
};

TEST_F(Lua40Snippets, GiveTheValuesTheyGaveInLua40) {
  // Some results need working out. In the `f(5)` row %n stays 2, so x goes 5, 3, 1, -1; with the
  // later n = 1 it would stop at 0. In the repeat and for row %n stays 3: c counts up to 3 and
  // gains 3 twice, giving 9. foreachi sums 1 * 4 + 2 * 5 = 14. The sort with n = 2 puts 3 and 1 in
  // descending order and leaves the third item where it is, so the digits read 312.
  const TranslationCase cases[] = {
      {"local t = {1,2,3} local f = function() return getn(%t) end r = f()", "3", "upvalue"},
      {"t = {a=1,b=2} r = 0 for k,v in t do r = r + v end", "3", "for k,v in t"},
      {"t = {} tinsert(t, 'a') tinsert(t, 'c') tinsert(t, 2, 'b') r = t[1]..t[2]..t[3]..t.n", "'abc3'",
       "tinsert keeps n"},
      {"t = {n = 2, 5} r = getn(t)", "2", "getn honours n"},
      {"t = {} t[4] = 1 t[2] = 1 r = getn(t)", "4", "getn is the largest numeric key"},
      {"t = {'a','b','c'} x = tremove(t, 1) r = x..t[1]..t[2]..t.n", "'abc2'", "tremove shifts"},
      {"t = {} r = tremove(t)", "nil", "tremove of empty"},
      {"r = strsub('hello', 2, 3)", "'el'", "strsub"},
      {"r = strlen('hello') + strfind('hello', 'l')", "8", "strlen, strfind"},
      {"r = gsub('a-b-c', '-', '+')", "'a+b+c'", "gsub"},
      {"r = gsub('a b', '%w+', function(w) end)", "' '", "gsub drops a match whose function gives no text"},
      {"r = gsub('a b', '(%w+)', function(w) return strlen(w) end, 1)", "'1 b'", "gsub takes a number"},
      {"r = format('%d:%s', 7, 'x')", "'7:x'", "format"},
      {"r = strupper('ab')..strlower('CD')..strrep('x', 2)..strchar(65)", "'ABcdxxA'", "string family"},
      {"r = sin(90) + cos(180)", "0", "trigonometry in degrees"},
      {"r = atan2(1, 1)", "45", "atan2 in degrees"},
      {"r = asin(1)", "90", "asin in degrees"},
      {"r = floor(-2.5) + mod(7, 3) + abs(-1)", "-1", "floor, mod, abs"},
      {"x = 1 == 1 r = x", "1", "an engine reader sees a comparison as 1"},
      {"true = 1 false = nil r = true", "1", "4.0 scripts defining true"},
      {"r = foreach({7}, function(k, v) return v * 2 end)", "14", "foreach stops at a result"},
      {"r = 0 foreachi({4, 5}, function(i, v) r = r + i * v end)", "14", "foreachi"},
      {"r = call(function(a, b) return a + b end, {2, 3})", "5", "call"},
      {"_ERRORMESSAGE = nil r = call(function() error('x') end, {}, 'x') or 'failed'", "'failed'",
       "call in protected mode returns nil"},
      {"r = dostring('return 2 + 3')", "5", "dostring"},
      {"_ERRORMESSAGE = nil r = dostring('error(1)')", "nil", "dostring error"},
      {"r = dostring('for k,v in {a=2} do x = v end return x')", "2", "dostring translates"},
      {"local i = 1 local f = function() return %i end i = 2 r = f()", "1", "an upvalue is the value at creation"},
      {"local fs, i = {}, 1 while i <= 3 do fs[i] = function() return %i end i = i + 1 end r = fs[1]() .. fs[3]()",
       "'13'", "closures made in a loop keep their own values"},
      {"local x = 'a' T = {} function T.get() return %x end x = 'b' r = T.get()", "'a'", "function statement"},
      {"local x = 5 T = {k = 1} function T:get() return %x + self.k end x = 0 r = T:get()", "6", "method"},
      {"local a = 1 function outer() local b = %a + 1 return function() return %b end end a = 5 r = outer()()", "2",
       "nested functions"},
      {"g = 3 local f = function() return %g end g = 4 r = f()", "3", "a global upvalue is frozen too"},
      {"local n = 2 local f = function(x) if x then while x > 0 do x = x - %n end end return x end n = 1 r = f(5)",
       "-1", "upvalue after blocks"},
      {"local n = 3 local f = function() local c = 0 repeat c = c + 1 until c >= %n for i = 1, 2 do c = c + %n end "
       "return c end n = 9 r = f()",
       "9", "upvalue in repeat and for"},
      {"t = {3, 1, 2} sort(t) r = t[1]..t[2]..t[3]", "'123'", "sort"},
      {"t = {3, 1, 2, n = 2} sort(t, function(a, b) return a > b end) r = t[1]..t[2]..t[3]", "'312'",
       "sort orders the first n items"},
      {"r = getglobal('strlen')('abc') setglobal('q', 4) r = r + q", "7", "get/setglobal"},
      {"r = setlocale('C')", "'C'", "setlocale"},
      {"r = setlocale('C', 'numeric')", "'C'", "setlocale of one category"},
      {"r = setlocale('no such locale')", "nil", "a locale the system lacks"},
      {"r = execute('true') .. execute('false')", "'01'", "execute gives the program's status"},
      {"r = execute('sh -c \"exit 3\"')", "3", "a quoted argument"},
      {"r = execute('false || true')", "1", "no shell reads the command"},
      {"r = execute('no-such-program-anywhere')", "127", "a program that cannot start"},
      {"function f() return getinfo(1, 'S').what end r = f()", "'Lua'", "getinfo of a level"},
      {"r = getinfo(1, 'S').what", "'main'", "getinfo of the chunk"},
      {"r = getinfo(print).what", "'C'", "getinfo of a function"},
      {"r = getinfo(99)", "nil", "a level past the stack"},
      {"function named() return getinfo(1, 'n').name end r = named()", "'named'", "the name of a global"},
      {"r = getinfo(1, 'l').currentline", "1", "the current line"},
      {"T = {} function T:m() return getinfo(1, 'n').namewhat end r = T:m()", "'field'", "4.0 knew no method"},
      {"r = getinfo(getinfo, 'f').func == getinfo", "1", "f gives the function"},
      {"r = getinfo(print).lastlinedefined", "nil", "no field 4.0 lacked"},
      {"_ERRORMESSAGE = nil r = call(getinfo, {1, 'L'}, 'x') or 'refused'", "'refused'", "an option 4.0 lacked"},
      {"function f(a, b) local c = 3 return getlocal(1, 3) end n, v = f(1, 2) r = n .. v", "'c3'", "getlocal"},
      {"function f(a) return getlocal(1, 2) end r = f(1)", "nil", "past the last local"},
      {"_ERRORMESSAGE = nil r = call(getlocal, {50, 1}, 'x') or 'refused'", "'refused'", "a level out of range"},
      {"function f() local x = 1 setlocal(1, 1, 5) return x end r = f()", "5", "setlocal"},
      {"function f() local x = 1 return setlocal(1, 1, 5) end r = f()", "'x'", "setlocal gives the name"},
      {"n = 0 setcallhook(function(e) if e == 'call' then n = n + 1 end end) strlen('a') strlen('b') setcallhook() "
       "r = n",
       "3", "the call hook hears each call, the one that ends it included"},
      {"function probe() end s = '' setcallhook(function(e) if e == 'call' then s = s .. getinfo(2, 'n').name .. ',' "
       "end end) probe() setcallhook() r = s",
       "'probe,setcallhook,'", "level 2 of the hook is the function called"},
      {"h = function() end setcallhook(h) r = setcallhook() == h", "1", "setcallhook gives the old hook"},
      {"s = '' setlinehook(function(l) s = s .. l .. ',' end)\nx = 1\nsetlinehook()\nr = s", "'2,3,'",
       "the line hook hears each new line"},
  };
  // Rows run in order in one state, so assignments such as `_ERRORMESSAGE = nil` last into later
  // rows. A new row should set the globals it depends on.
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.source), c.expected) << c.why << ": " << c.source;
  }
}

// 5.1's globals reach past the engine (os.execute, os.exit) and were never
// part of the scripts' language.
TEST_F(Lua40Snippets, OfferEveryNameOf40AndNoneThatOnly51Has) {
  // luaL_openlibs has defined these names in SetUp, so finding them nil shows that opening the 4.0
  // library took them away.
  for (const char* name : {"os", "io", "string", "table", "math", "debug", "coroutine", "package", "require",
                           "module", "load", "loadfile", "loadstring", "pcall", "xpcall", "select", "unpack",
                           "ipairs", "pairs", "getfenv", "setfenv", "getmetatable", "setmetatable", "rawequal",
                           "newproxy", "gcinfo", "_G"}) {
    // The quotes matter: 'nil' is the string that type() returned, whereas a bare nil would mean
    // that `r` was not set.
    EXPECT_EQ(Run((std::string("r = type(") + name + ")").c_str()), "'nil'") << name;
  }
  // 5.1 has no globals of these names; its counterparts sit in tables such as `os` and `debug`,
  // which the loop above expects to be hidden.
  for (const char* name : {"exit", "execute", "setlocale", "getinfo", "getlocal", "setlocal", "setcallhook",
                           "setlinehook", "getenv", "date", "clock", "readfrom", "strfind", "tinsert", "call"}) {
    EXPECT_EQ(Run((std::string("r = type(") + name + ")").c_str()), "'function'") << name;
  }
}

// The engine's quit, not the process's end: the script goes on to the end of its call.
TEST_F(Lua40Snippets, ExitAsksTheEnginesQuitWithItsCode) {
  // `r` is assigned after exit(3), so reading it back proves that exit returned to the script.
  EXPECT_EQ(Run("exit(3) r = 'went on'"), "'went on'");
  // Clearing `r` first is needed because the line above left a string in it.
  EXPECT_EQ(Run("r = nil exit()"), "nil");
  // An exit without an argument asks for code 0. The whole list is compared, so an extra host call
  // would fail the test as well.
  const std::vector<std::string> expected = {"PostQuitMessage 3", "PostQuitMessage 0"};
  EXPECT_EQ(m_host.calls, expected);
}

// Run is asked for the value itself here, so a boolean that slipped through untranslated would
// read true or false and fail, instead of being turned into 1 or nil on the way out.
TEST_F(Lua40Snippets, ComparisonsAndNotGiveOneOrNilAsScriptsSeeThem) {
  // In `not a == b` with a nil and b 5, `not a` gives 1, and 1 == 5 gives nil. In the while row
  // the comparison gives 1 for i = 0, 1 and 2 and nil at 3, where nil == 1 ends the loop. A false
  // comparison stored in a table must be nil, as 5.1's false would keep the key and next(t) would
  // find it.
  const TranslationCase cases[] = {
      {"a, b = 2, 2 if (a == b) == 1 then r = 'one' end", "'one'", "a comparison compared with 1"},
      {"found = (1 == 2) if found == nil then r = 'not found' end", "'not found'", "a false comparison is nil"},
      {"flag = nil flag = not flag r = flag", "1", "not nil is 1"},
      {"flag = 1 flag = not flag r = flag", "nil", "not 1 is nil"},
      {"n = 5 n = n + (1 < 2) r = n", "6", "a true comparison counts as 1"},
      {"_ERRORMESSAGE = nil r = call(function() return 1 + (2 < 1) end, {}, 'x') or 'failed'", "'failed'",
       "a false one is no number"},
      {"r = type(1 < 2) .. type(2 < 1) .. type(not 1) .. type(not nil)", "'numbernilnilnumber'", "type"},
      {"t = {x = 5} t.x = (1 == 2) r = next(t)", "nil", "storing a false comparison removes the key"},
      {"t = {} t['k'] = 1 < 2 r = t.k", "1", "storing a true one"},
      {"function eq(a, b) return a == b end r = eq(3, 3) == 1 and eq(3, 4) == nil", "1", "returned comparisons"},
      {"function ne(a, b) return a ~= b end r = ne(1, 2)", "1", "return a ~= b"},
      {"a, b = 3, 2 r = a + 1 == b * 2", "1", "arithmetic operands"},
      {"x, y = 'a', 'b' r = x .. y == 'ab'", "1", "concatenated operands"},
      {"a, b = nil, 5 r = not a == b", "nil", "(not a) == b"},
      {"a, b, c = 1, 1, 1 r = a == b == c", "1", "(a == b) == c"},
      {"a, b = 1, 2 r = a < b and 'c' or 'd'", "'c'", "and/or around a comparison"},
      {"a, b = 2, 1 r = a < b and 'c'", "nil", "a false comparison through and"},
      {"a, b = 3, 2 r = -a < b ^ 2", "1", "unary minus and power"},
      {"function id(v) return v end r = id(1 == 2)", "nil", "an argument"},
      {"t = {'one'} r = t[2 == 2]", "'one'", "an index"},
      {"t = {1 == 1, 1 == 2} r = t[1] .. type(t[2])", "'1nil'", "constructor items"},
      {"f = function(a) return a > 2 end r = f(3)", "1", "inside a function expression"},
      {"r = (function(a) return a >= 1 end)(1) == 1", "1", "a called function expression as operand"},
      {"local a = 1 local f = function() return %a == 1 end a = 2 r = f()", "1", "with a frozen upvalue"},
      {"o = {v = 3} function o:get() return self.v end r = o:get() == 3", "1", "a method call as operand"},
      {"function id(v) return v end r = id 'x' == 'x'", "1", "a call with a string argument as operand"},
      {"function id(v) return v end r = id {1} ~= nil", "1", "a call with a table argument as operand"},
      {"a = 1 == 1 b = not a r = type(a) .. type(b)", "'numbernil'", "two statements on one line"},
      {"a = nil if not a == nil then r = 'no' else r = 'yes' end", "'yes'", "(not a) == nil in a condition"},
      {"i = 0 while (i < 3) == 1 do i = i + 1 end r = i", "3", "a while condition compares the value"},
      {"i = 0 repeat i = i + 1 until (i >= 3) == 1 or i > 9 r = i", "3", "an until condition too"},
      {"r = not not 1", "1", "not not"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.source, true), c.expected) << c.why << ": " << c.source;
  }
}

}  // namespace
