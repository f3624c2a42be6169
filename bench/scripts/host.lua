-- Calls into the host.
local length, format = string.len, string.format

local text = "skyvale"
local total = 0
for _ = 1, 20000000 do total = total + length(text) end
for i = 0, 999999 do total = total + length(format("%s %d", text, i)) end
print(format("%d", total))
