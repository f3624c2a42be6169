-- Building and comparing strings.
local function syllable(n)
    if n == 0 then return "ka" end
    if n == 1 then return "vel" end
    if n == 2 then return "sky" end
    return "dor"
end

local matches = 0
local total = 0
local least = "z"
for i = 0, 699999 do
    local name = ""
    local digits = i
    for _ = 1, 6 do
        name = name .. syllable(digits % 4)
        digits = digits // 4
    end
    local greeting = "Hello, " .. name .. ", and welcome to the valley!"
    if name == "velkaskydorkaka" then matches = matches + 1 end
    if greeting < least then least = greeting end
    total = total + #greeting
end
print(string.format("%d %d %s", matches, total, least))
