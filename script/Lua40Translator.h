#pragma once

#include <string>
#include <string_view>

// The game's scripts are written for Lua 4.0 while the engine embeds Lua 5.1.
// Every script text passes through this translator before it is compiled; it
// rewrites the few constructs whose syntax changed and leaves everything else,
// strings and comments included, byte for byte as it was:
//   - `%name` (a 4.0 upvalue) becomes `name`, read from a copy made where the
//     function is made (4.0 froze the value; 5.1 closures share the variable);
//   - `for k, v in t do` becomes `for k, v in next, t do`;
//   - the identifiers `true` and `false`, reserved words in 5.1, become the
//     variables `lua40_true` and `lua40_false` (as field names `["true"]`);
//   - a 4.0 line comment that starts like a 5.1 block comment (`--[[`) stays a
//     line comment;
//   - a nested 4.0 long string `[[ .. [[ .. ]] .. ]]` gets 5.1 level brackets;
//   - a first line starting with `#` is commented out (4.0 skipped it);
//   - a comparison or `not` gives 1 or nil, as in 4.0, instead of a boolean:
//     `x = a == b` becomes `x = (a == b and 1 or nil)`; one that an if,
//     elseif, while or until condition only tests stays as it is
//     (Lua40TruthValues.h).
std::string TranslateLua40(std::string_view source);
