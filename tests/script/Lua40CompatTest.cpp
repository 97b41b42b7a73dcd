#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdio>
#include <string>

#include "script/Lua40Library.h"
#include "script/Lua40Translator.h"
#include "script/ScriptRun.h"

namespace {

struct TranslationCase {
  const char* source;
  const char* expected;
  const char* why;
};

TEST(Lua40Translator, RewritesOnlyWhatChangedBetween40And51) {
  const TranslationCase cases[] = {
      {"local a = %b + %  c", "local a = b +   c", "upvalues lose their %"},
      {"for k,v in t do end", "for k,v in next, t do end", "table traversal gets next"},
      {"for k, v in t.items do", "for k, v in next, t.items do", "any table expression"},
      {"for i = 1, 3 do end", "for i = 1, 3 do end", "numeric for untouched"},
      {"for k,v in next, t do", "for k,v in next, next, t do", "4.0 had no explicit iterator form"},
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
      {"f = function() return %x + %y + %x end", "f = (function() local x, y = x, y return function() return x + y + x end end)()",
       "a function expression freezes its upvalues"},
      {"function T.f() return %x end", "do local x = x function T.f() return x end end",
       "a function statement freezes its upvalues"},
      {"f = function() if a then return 1 end end", "f = function() if a then return 1 end end",
       "a function without upvalues untouched"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TranslateLua40(c.source), c.expected) << c.why;
  }
}

// A state with the libraries the script manager opens, for running snippets.
class Lua40Snippets : public ::testing::Test {
 protected:
  void SetUp() override {
    m_state = luaL_newstate();
    luaL_openlibs(m_state);
    OpenLua40Library(m_state);
  }
  void TearDown() override { lua_close(m_state); }

  // Runs `code` and answers the global `r`, read as the engine reads script
  // results, as text ("nil" when absent).
  std::string Run(const char* code) {
    EXPECT_EQ(RunScriptText(m_state, code, "=snippet"), 0) << code;
    lua_getglobal(m_state, "r");
    PushAsLua40(m_state, -1);
    std::string text = "nil";
    if (lua_type(m_state, -1) == LUA_TNUMBER) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.6g", lua_tonumber(m_state, -1));
      text = buffer;
    } else if (lua_type(m_state, -1) == LUA_TSTRING) {
      text = std::string("'") + lua_tostring(m_state, -1) + "'";
    } else if (!lua_isnil(m_state, -1)) {
      text = luaL_typename(m_state, -1);
    }
    lua_settop(m_state, 0);
    return text;
  }

  lua_State* m_state = nullptr;
};

TEST_F(Lua40Snippets, GiveTheValuesTheyGaveInLua40) {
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
      {"r = gsub('a b', '%w+', function(w) return strlen(w) end, 1)", "'1 b'", "gsub takes a number"},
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
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.source), c.expected) << c.why << ": " << c.source;
  }
}

}  // namespace
