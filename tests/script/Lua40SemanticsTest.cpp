// Small Lua 4.0 scripts loaded as the game loads its scripts, each giving
// the value that the Lua 4.0 manual's semantics give.
#include <gtest/gtest.h>

#include <string>

#include "FakeScriptHost.h"

namespace {

// One row of a test table. Rows of a test run in order, and several leave globals behind, so a
// script must set what it depends on.
struct ScriptCase {
  const char* script;  // sets the global r
  // The form in which Eval writes r: strings stand in single quotes, as 'open', while numbers and
  // nil stand bare.
  const char* expected;
  const char* why;
};

class Lua40Semantics : public ScriptManagerFixture, public ::testing::Test {
 protected:
  // Loads `script` as a game script file and answers r as the engine reads it.
  std::string RunAsGameScript(const std::string& script) {
    // Clears the result of the preceding case, so that a script which fails before it sets r can't
    // pass with an old value.
    Eval("r = nil");
    // The counter gives each script of a test its own path, beginning with SCP\CASE1.SCP.
    const std::string name = "SCP\\CASE" + std::to_string(++m_count) + ".SCP";
    // A gtest ASSERT can't be used in a function that returns a value. The failed load is noted
    // and r is still read, so the comparison in Check reports as well.
    EXPECT_GE(Load(name, script), 0) << script << "\n" << CLogCapture::Text();
    return Eval("");
  }

  void Check(const ScriptCase* begin, const ScriptCase* end) {
    for (const ScriptCase* c = begin; c != end; ++c) {
      // EXPECT lets the remaining rows run after a mismatch, and the message carries both the
      // reason and the script.
      EXPECT_EQ(RunAsGameScript(c->script), c->expected) << c->why << ":\n" << c->script;
    }
  }

  int m_count = 0;
};

// Later Lua binds "and" tighter than "or", which gives 1 for the first script: 1 or (1 and nil).
// With one shared level it is (1 or 1) and nil, so nil. The last script goes 1, nil, 4, 5 from
// left to right, where the later rule would stop at 1.
TEST_F(Lua40Semantics, AndAndOrShareOneLevelAndGroupFromTheLeft) {
  const ScriptCase cases[] = {
      {"r = 1 or 1 and nil", "nil", "(1 or 1) and nil"},
      {"near, locked, has_key = 1, nil, nil\n"
       "if near or locked and has_key then r = 'open' else r = 'shut' end",
       "'shut'", "a condition"},
      {"r = nil and 1 or 2 and 3", "3", "((nil and 1) or 2) and 3"},
      {"a, b = 1, 2 r = a == 1 or b == 3 and 'x'", "'x'", "comparisons inside the chain keep their values"},
      {"r = 1 or 2 and nil or 4 and 5", "5", "each and after an or regroups"},
  };
  Check(std::begin(cases), std::end(cases));
}

// Later Lua does the reverse in both places: a call at the end of a constructor spreads all its
// results, and parentheses cut a call to one. There {two()} would have two items and join((two()))
// would give 'a-' in place of 'ab'.
TEST_F(Lua40Semantics, ACallKeepsOneValueAtTheEndOfAConstructorAndAllInParentheses) {
  const ScriptCase cases[] = {
      {"function two() return 1, 2 end r = getn({two()})", "1", "the last list item"},
      {"r = getn({'x', strfind('a=b', '(%w)=(%w)')})", "2", "strfind's captures"},
      {"function two() return 1, 2 end r = getn({two(); n = nil})", "1", "before the record part"},
      {"function two() return 'a', 'b' end function join(a, b) return a .. (b or '-') end r = join((two()))",
       "'ab'", "a call in parentheses passes every result"},
      {"function two() return 1, 2 end function both() return (two()) end a, b = both() r = b", "2",
       "returned in parentheses"},
      {"function two() return 1, 2 end r = getn({(two())})", "1", "in parentheses at the end of a constructor"},
  };
  Check(std::begin(cases), std::end(cases));
}

// Later Lua drops a line break straight after the opening brackets, so strlen would give 2 where 3
// is expected. The CR LF row joins the codes 13 and 10 into '1310', which shows that neither byte
// is lost or swapped.
TEST_F(Lua40Semantics, ALongStringKeepsTheLineBreakAfterItsBracketsAndTheLinesAfterIt) {
  const ScriptCase cases[] = {
      {"r = strlen([[\nab]])", "3", "the line break is the first character"},
      {"r = strbyte([[\r\nab]], 1) .. strbyte([[\r\nab]], 2)", "'1310'", "a CR LF line end is kept whole"},
      {"r = [[\n\"q\" \\n [[x]] ]]", "'\n\"q\" \\n [[x]] '", "quotes, backslashes and nested brackets as written"},
      {"r = [[a\nb]]", "'a\nb'", "a line break later in the string"},
      {"r = strbyte([[a\r\nb]], 2)", "13", "a CR LF later in the string"},
  };
  Check(std::begin(cases), std::end(cases));
  EXPECT_LT(Load("SCP\\LINES.SCP", "s = [[\nfirst\nsecond]]\nlocal broken = nil\nr = broken.field\n"), 0);
  EXPECT_TRUE(CLogCapture::Contains("SCP\\LINES.SCP:5: attempt to index local 'broken'")) << CLogCapture::Text();
}

// The semicolon parts the list from the named fields, and either part may come first or be empty.
// In the first row the comma before it must not add an item: t[2] stays 'b' and n comes from the
// record part.
TEST_F(Lua40Semantics, AConstructorMayLeaveItsListEmptyOrEndItWithACommaBeforeTheRecordPart) {
  const ScriptCase cases[] = {
      {"t = {'a', 'b',; n = 2} r = t.n .. t[2]", "'2b'", "a comma before the semicolon"},
      {"t = {; name = 'door'} r = t.name", "'door'", "an empty list part"},
      {"t = {;} r = type(t)", "'table'", "both parts empty"},
      {"t = {n = 1; 'a',} r = t[1] .. t.n", "'a1'", "record part first"},
  };
  Check(std::begin(cases), std::end(cases));
}

// In the first script the global x is 1, so the loop ends after one pass with i at 1. Were the
// body's x of 5 visible to the condition, only i > 3 could end it and r would be 4.
TEST_F(Lua40Semantics, TheUntilConditionDoesNotSeeTheLoopBodysLocals) {
  const ScriptCase cases[] = {
      {"x = 1 i = 0 repeat local x = 5 i = i + 1 until x == 1 or i > 3 r = i", "1", "x is the global"},
      {"i = 0 repeat local i = 9 break until 1 r = i", "0", "break still leaves the loop"},
  };
  Check(std::begin(cases), std::end(cases));
}

// The loop is given a table, not an iterator function, so the translation has to supply the
// stepping itself. It must do so without looking up the script's own next, which two rows replace
// by a string; the second of them clears it again, as globals outlast a row.
TEST_F(Lua40Semantics, ATableTraversalTakesOneValueAndNoNameOfTheScripts) {
  const ScriptCase cases[] = {
      {"function pair() return {a = 1}, 'a' end r = 0 for k, v in pair() do r = r + v end", "1",
       "only the first result of the call"},
      {"local next = 'the next room' r = 0 for k, v in {4, 5} do r = r + v end", "9", "a local named next"},
      {"next = 'the next room' r = 0 for k, v in {4, 5} do r = r + v end next = nil", "9", "a global named next"},
      {"lua40_next = 'mine' r = 0 for k, v in {4} do r = r + v end r = r .. lua40_next", "'4mine'",
       "a global with the translation's own prefix"},
  };
  Check(std::begin(cases), std::end(cases));
}

// An upvalue written %x holds the value from the moment its function was made. In the last script
// h froze 'a', y is made while the global is 'c', and the change to 'b' comes too late for both,
// hence 'ca'. In the first, a live lookup of f would make the new function call itself without
// end.
TEST_F(Lua40Semantics, AFrozenUpvalueNeverTakesTheVariablesOwnName) {
  const ScriptCase cases[] = {
      {"function f() return 'f' end function f() return %f() .. '!' end r = f()", "'f!'",
       "a function replacing itself through its upvalue"},
      {"x = 1 function g() x = 2 return %x + x end r = g() .. x", "'32'", "a plain name beside its upvalue"},
      {"x = 'a' function h() local y = function() return %x end x = 'b' return y() .. %x end x = 'c' r = h()", "'ca'",
       "an inner function freezes the global, not the outer copy"},
  };
  Check(std::begin(cases), std::end(cases));
}

// A negative floating-point zero prints as -0, so a literal minus zero has to become plain 0
// before it reaches the script. The last row marks the limit: -a is worked out at run time and
// still prints -0, after 1 - -0 has given 1.
TEST_F(Lua40Semantics, MinusZeroIsZero) {
  const ScriptCase cases[] = {
      {"a = -0 b = 0 r = a .. ',' .. b", "'0,0'", "a literal -0 and a later 0"},
      {"function f() local a, b = - -0.0, -(0) return b .. a .. 0 end r = f()", "'000'", "folded through minus and parentheses"},
      {"a = 0 r = 1 - -0 .. -a", "'1-0'", "a minus of a variable stays a negation"},
  };
  Check(std::begin(cases), std::end(cases));
}

// Names such as true are keywords in later Lua and get renamed, so access by text, as in
// getglobal('true'), must reach the same variable as the plain name. In the format rows numbered
// arguments don't move the sequential count: '%2$s%s%s%1$s' takes b, then a and b in turn, then a,
// giving 'baba'. The error rows go through a handler that stores its message in r, and 'none'
// shows that a silent error never calls it.
TEST_F(Lua40Semantics, LibraryFunctionsGiveWhat40Gave) {
  const ScriptCase cases[] = {
      {"true = 1 r = getglobal('true')", "1", "getglobal of a renamed name"},
      {"setglobal('false', 7) r = false", "7", "setglobal of a renamed name"},
      {"rawsetglobal('true', 'x') r = rawgetglobal('true') .. true", "'xx'", "the raw forms"},
      {"lua40_a = 3 r = getglobal('lua40_a')", "3", "a name with the translation's prefix"},
      {"x, lua40_b, true = 1, 2, 3 t = {lua40_b = lua40_b; true = true} r = getglobal('lua40_b') .. t.lua40_b .. t[\"true\"]",
       "'223'", "the same names as assignment targets and as fields"},
      {"r = strfind('a.b', '.', 1, nil)", "2", "a fourth argument, even nil, makes a plain search"},
      {"r = strfind('a.b', '.', 1)", "1", "three arguments search a pattern"},
      {"r = gsub('abc', 'b', function(...) return arg.n end)", "'a0c'", "no captures: no argument"},
      {"r = gsub('abc', '(b)', function(...) return arg.n end)", "'a1c'", "one capture: one argument"},
      {"r = gsub('a(b)c', '%(b%)', function(...) return arg.n end)", "'a0c'", "escaped parentheses capture nothing"},
      {"r = gsub('a(b)c', '[(]b[)]', function(...) return arg.n end)", "'a0c'", "parentheses in a set capture nothing"},
      {"r = format('%x %X %o %5x', -1, -2, -1, 255)", "'ffffffff FFFFFFFE 37777777777    ff'", "32-bit digits"},
      {"r = format('%d%%x %s', 1, 'y')", "'1%x y'", "a %% is no conversion"},
      {"r = format('%d %i %d %d', 2^31 + 5, -2^31 - 1, 2^31 - 1, -2^31)",
       "'-2147483648 -2147483648 2147483647 -2147483648'", "a 32-bit int, its lowest value beyond the range"},
      {"r = format('%d %i %5d', 7.9, -7.9, '12.5')", "'7 -7    12'", "truncated towards zero"},
      {"r = format('%2$d -> %1$03d', 1, 34)", "'34 -> 001'", "the manual's numbered arguments"},
      {"r = format('%2$s%s%s%1$s', 'a', 'b')", "'baba'", "numbered beside sequential ones"},
      {"t = {'a', 'c'} tinsert(t, '2', 'b') r = t[1] .. t[2] .. t[3]", "'abc'", "tinsert at a numeric text"},
      {"t = {'a', 'b', 'c'} r = tremove(t, '2') .. t[2]", "'bc'", "tremove at a numeric text"},
      {"function _ERRORMESSAGE(m) r = m end dostring('error(\"text\")')", "'text'", "error passes the text unchanged"},
      {"call(function() error(nil) end, {}, 'x', function(m) r = m end)",
       "'bad argument #1 to `error' (string expected, got nil)'", "error refuses nil"},
      {"call(function() error({}) end, {}, 'x', function(m) r = m end)",
       "'bad argument #1 to `error' (string expected, got table)'", "error refuses a table"},
      {"r = 'none' call(function() error() end, {}, 'x', function(m) r = m end)", "'none'",
       "error without an argument raises silently"},
      {"call(function() error(5) end, {}, 'x', function(m) r = m end)", "'5'", "error takes a number"},
      {"r = type(dostring('x = 1'))", "'userdata'", "dostring of a chunk without results"},
      {"r = dostring('return 1, 2')", "1", "dostring passes the chunk's results"},
  };
  Check(std::begin(cases), std::end(cases));
}

}  // namespace
