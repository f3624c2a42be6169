-- Float loops on locals.
local inside = 0
for row = 0, 599 do
    for column = 0, 799 do
        local cx = column / 250.0 - 2.2
        local cy = row / 250.0 - 1.2
        local x, y = 0.0, 0.0
        local rounds = 0
        while rounds < 200 do
            if x * x + y * y > 4.0 then break end
            local next = x * x - y * y + cx
            y = 2.0 * x * y + cy
            x = next
            rounds = rounds + 1
        end
        if rounds == 200 then inside = inside + 1 end
    end
end

local area = 0.0
for i = 0, 19999999 do
    local t = (i + 0.5) / 20000000
    area = area + 4.0 / (1.0 + t * t)
end
print(string.format("%d %.6f", inside, area / 20000000))
