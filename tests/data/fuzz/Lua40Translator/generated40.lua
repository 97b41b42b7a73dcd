-- A room of the generated game
ROOM = {n = 0}
ITEMS = {1, 2, 3; n = 3, name = "items"}
G1, G2, G3 = 1, 2, 3 V1, V2 = nil, "v"
true = 1 false = nil
function ROOM.Two() return 1, 2 end
function ROOM.Items() return ITEMS, "a" end
V1 = {(G1 and 1 or 0) ~= - G3, ROOM.Two()}
for i1 = 1, 1 do
ROOM.n = ROOM.n + 1 CheckLine(10)
end
ROOM.value = - (G3)
--[[ a 4.0 line comment
ROOM.n = ROOM.n + 1 CheckLine(14)
CheckLine(15)
local c2 = 0
repeat c2 = c2 + 1
local c2 = 9
local c3 = 0
repeat c3 = c3 + 1
local c3 = 9
local c4 = 0
repeat c4 = c4 + 1
local c4 = 9
--[[ a 4.0 line comment
until c4 >= 2
ROOM.list = {
  {ROOM.value and 10 or G3, ROOM.Two()}, ("a \"quoted\" text"),
  ; name = "door",}
G1 = - (10 * G2)
local L5 = - - getn({ROOM.Two()})
until c3 >= 2
ROOM.list = {
  (0 == -3), not (c3 >= c2),
  ; n = 2}
until c2 >= 2
for i6 = 1, 1 do
local c7 = 0
repeat c7 = c7 + 1
local c7 = 9
ROOM.n = ROOM.n + 1 CheckLine(41)
until c7 >= 2
if not ({not (G3), ROOM.Two()}) then
local L8 = (- i6) - strlen('x%d')
local c9 = 0
repeat c9 = c9 + 1
local c9 = 9
V2 = not (not (G1))
local c10 = 0
repeat c10 = c10 + 1
local c10 = 9
V2 = not ({; name = 'x%d'}) and (ROOM.value) or 'x%d' and V1 and -3 or nil or {false, ROOM.Two()}
V1 = {; name = ('x%d' .. L8)}
until c10 >= 2
until c9 >= 2
if strlen([[
line]]) then
ROOM.n = ROOM.n + 1 CheckLine(58)
elseif {{; name = 'x%d'}, ROOM.Two()} and (not (c7)) or strlen("a \"quoted\" text") ~= (2.5) then
for i11 = 1, 1 do
-- %x [[ ]]
end
else
local L12 = getn({1, 2,; n = 2})
ROOM.text = [[
65
lines of a dialogue [[nested]]
]] .. G3
end
V2 = G1 - (ROOM.Two())
elseif {strlen('x%d') == strlen('x%d'), ROOM.Two()} then
CheckLine(72)
if - (V2 and 1 or 0) ~= - (ROOM.Two()) then
CheckLine(74)
ROOM.text = [[
75
lines of a dialogue [[nested]]
]] .. strlen([[
line]])
else
ROOM.n = ROOM.n + 1 CheckLine(81)
end
ROOM.n = ROOM.n + 1 CheckLine(83)
else
CheckLine(85)
local L13 = ((ROOM.Two()))
for k, v in {a = 1, b = 2} do
for k, v in ROOM.Items() do
CheckLine(89)
end
ROOM.text = [[
91
lines of a dialogue [[nested]]
]] .. G2
end
local c14 = 0
repeat c14 = c14 + 1
local c14 = 9
G2 = strlen('x%d')
until c14 >= 2
end
end
function ROOM.Initialize()
ROOM.n = ROOM.n + 1 CheckLine(104)
local L15 = 1e2
local c16 = 0
repeat c16 = c16 + 1
local c16 = 9
if G2 then
ROOM.text = [[
110
lines of a dialogue [[nested]]
]] .. ((not (-0) and 1 or 0))
for i17 = 1, 2 do
ROOM.n = ROOM.n + 1 CheckLine(115)
V2 = V1
end
end
ROOM.list = {
  nil, {; name = [[one [[two]] ]]},
  ; n = 2}
ROOM.n = ROOM.n + 1 CheckLine(122)
ROOM.text = [[
123
lines of a dialogue [[nested]]
]] .. (nil and nil or G1 or G1 == G2 and L15 == .5 and 1 or 0)
until c16 >= 2
end
