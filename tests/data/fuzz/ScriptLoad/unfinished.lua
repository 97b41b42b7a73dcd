function f(x) if x == nil then return 1 end
