#pragma once

#include <string>
#include <string_view>

// The game's scripts are written for Lua 4.0 while the engine embeds Lua 5.1.
// Every script text passes through this translator before it is compiled; it
// rewrites the constructs whose syntax or meaning changed and leaves everything
// else, comments included, byte for byte as it was, on the same lines:
//   - `%name` (a 4.0 upvalue) becomes `lua40_up_name`, a copy made where the
//     function is made (4.0 froze the value; 5.1 closures share the variable);
//   - `for k, v in t do` becomes `for k, v in lua40_next, t do` (a global
//     the library sets to `next`);
//   - the identifiers `true` and `false`, reserved words in 5.1, become the
//     variables `lua40_true` and `lua40_false` (as field names `["true"]`);
//     the script's own names that start with `lua40_` get the prefix once
//     more, so that the translation's names are out of the scripts' reach;
//   - a 4.0 line comment that starts like a 5.1 block comment (`--[[`) stays a
//     line comment;
//   - a nested 4.0 long string `[[ .. [[ .. ]] .. ]]` gets 5.1 level brackets;
//     one that starts with a line break (which 5.1 would drop) or holds a
//     CR (5.1 reads CR LF as LF) becomes a quoted string;
//   - `repeat .. until c` becomes `repeat do .. end until c` (the condition
//     does not see the body's locals);
//   - the `;` of `{"a",; n = 1}` and `{; n = 0}` becomes a blank;
//   - a first line starting with `#` is commented out (4.0 skipped it);
//   - the expression rules of 4.0 (Lua40TruthValues.h): a comparison or
//     `not` gives 1 or nil; `and` and `or` group from the left; a call keeps
//     one value at the end of a table constructor and all of them in
//     parentheses; a minus before a zero literal gives 0.
std::string TranslateLua40(std::string_view source);
