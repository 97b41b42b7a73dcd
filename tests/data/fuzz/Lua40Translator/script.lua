-- a 4.0 script: upvalues, tables, comparisons as values
local n = 0
function Room.Update(t)
  local x = t.x
  Room.f = function(y) return %x + y == 3 end
  for k, v in Room.items do
    if not v.hidden and v.x < 10 then n = n + 1 end
  end
  found = (n == getn(Room.items)) s = "a == b" .. [[long [[nested]] ]]
  return not found
end
