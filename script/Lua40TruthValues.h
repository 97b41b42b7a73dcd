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
// is.
// The same reading applies 4.0's other expression rules where 5.1 differs:
//   - `and` and `or` share one level and group from the left:
//     `a or b and c` becomes `(a or b) and c`;
//   - a call at the end of a table constructor's list keeps one value:
//     `{f()}` becomes `{(f())}`, and so does the table of a translated
//     `for k, v in lua40_next, f()`;
//   - a call in parentheses keeps all its results where 5.1 would pass them
//     all on (the end of an argument list, a return, an assignment): the
//     parentheses become blanks;
//   - a minus before a zero literal (or another such minus) becomes a blank,
//     as 4.0 folded it into 0; 5.1 made -0 of it, the same constant as 0.
// Text that does not parse is returned unchanged, so that the compiler
// reports its error on the text as written.
std::string GiveLua40TruthValues(std::string text);
