-- Integer loops.
local sum = 0
for i = 0, 5999 do
    for j = 0, 5999 do
        sum = sum + ((i * j ~ i) + j)
    end
end

local longest = 0
for start = 1, 199999 do
    local n = start
    local steps = 0
    while n > 1 do
        if n % 2 == 0 then n = n // 2 else n = 3 * n + 1 end
        steps = steps + 1
    end
    if steps > longest then longest = steps end
end
print(string.format("%d %d", sum, longest))
