-- Float work on the variables of a module.
local x, y = 10.0, 200.0
local speedX, speedY = 90.0, 0.0
local bounces = 0

local function advance(seconds)
    speedY = speedY + 300.0 * seconds
    x = x + speedX * seconds
    y = y + speedY * seconds
    if y > 480.0 then
        y = 480.0
        speedY = -speedY * 0.999
        bounces = bounces + 1
    end
    if x < 0.0 then speedX = 90.0 end
    if x > 800.0 then speedX = -90.0 end
end

for _ = 1, 15000000 do advance(0.016) end
print(string.format("%.4f %.4f %d", x, y, bounces))
