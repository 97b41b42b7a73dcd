#!/usr/bin/lua
-- Lua 4.0 constructs that the translation rewrites
ROOM = {"a", "b",; n = 2, true = 1}
EMPTY = {; name = "door"}
true = 1 false = nil lua40_x = 2
function f() return "f" end
function f() return %f() .. "!" end
function ROOM.Count(t) local n = 0 for k, v in t do n = n + 1 end return n end
function pair() return {1}, "a" end
for k, v in pair() do x = k == 1 or v and not x end
local i = 0
repeat local i = 5 until i == 0 or 1 or 1 and nil
s = [[
first line kept [[nested]] "quoted" \n]]
r = {two()} q = (two()) z = -0 + - -0.0 w = (f())
--[[ a 4.0 line comment
return (f())
