#pragma once

#include <string>

// Lua 4.0 had no booleans: a comparison (== ~= < > <= >=) or `not` gave 1
// for true and nil for false, and scripts use those values as values
// (`if (a == b) == 1`, `t[k] = a < b`, `type(not x)`). Given Lua 5.1 text,
// this encloses every comparison and every `not` as
//   `(a == b and 1 or nil)`,   `(not x and 1 or nil)`
// which give exactly 1 or nil, without a function call and without adding a
// line. One whose value an if, elseif, while or until condition only tests
// for truth (directly or through and, or, not and parentheses) is left as it
// is. Text that does not parse is returned unchanged, so that the compiler
// reports its error on the text as written.
std::string GiveLua40TruthValues(std::string text);
