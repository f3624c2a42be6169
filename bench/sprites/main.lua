-- Moves and draws blended sprites. It reads how many, and for how many frames.
local count, frames = io.read("*n", "*n")
local frame = 0
local checksum = 0
local ball

function love.load()
    ball = love.graphics.newImage("ball.png")
    love.timer.sleep = function() end
end

function love.draw()
    local draw = love.graphics.draw
    for i = 0, count - 1 do
        local x = (i * 37 + frame * (i % 5 + 1)) % 784
        local y = (i * 91 + frame * (i % 3 + 1)) % 464
        draw(ball, x, y)
        checksum = checksum + x + y
    end
    frame = frame + 1
    if frame == frames then
        print(string.format("%.0f", checksum))
        love.event.quit()
    end
end
