-- A scene script as the game's authors write them, in Lua 4.0.
Door = { open = nil, tries = 0 }

function Door:Use(item)
  if item == "key" and not self.open then
    self.open = 1
    PlaySound("door.wav")
  elseif self.tries > 2 then
    Say(%Door.tries .. " tries")
  end
  self.tries = self.tries + 1
end
