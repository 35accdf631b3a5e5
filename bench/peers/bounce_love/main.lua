-- The bouncers benchmark as a LOVE developer would write it (LuaJIT).
--
-- N boxes of 16 x 16 bounce inside four thick walls just outside a
-- 1024 x 768 canvas, as in BM_StressBouncers: each frame every box moves by
-- its speed; one that then overlaps a wall goes back to where it stood and
-- reverses whichever component of its motion would carry it into a wall (both
-- components when only the two together would). Bouncers and walls are plain
-- tables.
--
-- The logic figure times that frame alone; the rendering figure times the
-- drawing of the moving scene: a clear and N spinning 16 x 16 images drawn
-- with love.graphics.draw, then the present.
--
-- Usage: love bounce_love [logic N...] [render N...]; with no arguments,
-- logic for 1000 2000 5000 10000 (render needs a window: ask for it).
-- Prints one line a figure: "logic N ms-per-frame" or "render N ms-per-frame".

local WARM_FRAMES, MIN_FRAMES, MIN_SECONDS = 20, 60, 0.4
local HALF = 8

local walls = {
    {x = -200, y = -200, w = 1424, h = 200},
    {x = -200, y = 768, w = 1424, h = 200},
    {x = -200, y = 0, w = 200, h = 768},
    {x = 1024, y = 0, w = 200, h = 768},
}

local function overlaps(l, t, r, b, wall)
    return l < wall.x + wall.w and wall.x < r and t < wall.y + wall.h and wall.y < b
end

local function placeFree(x, y)
    local l, t, r, b = x - HALF, y - HALF, x + HALF, y + HALF
    for i = 1, #walls do
        if overlaps(l, t, r, b, walls[i]) then return false end
    end
    return true
end

local function bounce(o)
    local h, v = o.hspeed, o.vspeed
    local hBlocked = not placeFree(o.x + h, o.y)
    local vBlocked = not placeFree(o.x, o.y + v)
    if hBlocked then o.hspeed = -h end
    if vBlocked then o.vspeed = -v end
    if not hBlocked and not vBlocked and not placeFree(o.x + h, o.y + v) then
        o.hspeed = -h
        o.vspeed = -v
    end
end

local function update(bouncers)
    for i = 1, #bouncers do
        local o = bouncers[i]
        local px, py = o.x, o.y
        o.x = o.x + o.hspeed
        o.y = o.y + o.vspeed
        for w = 1, #walls do
            if overlaps(o.x - HALF, o.y - HALF, o.x + HALF, o.y + HALF, walls[w]) then
                o.x, o.y = px, py
                bounce(o)
            end
        end
    end
end

local function makeBouncers(n)
    local rng = love.math.newRandomGenerator(1)
    local function uniform(lo, hi) return lo + (hi - lo) * rng:random() end
    local bouncers = {}
    for i = 1, n do
        local dir, speed = math.rad(uniform(0, 360)), uniform(2, 20)
        bouncers[i] = {
            x = uniform(20, 1004), y = uniform(20, 748),
            hspeed = speed * math.cos(dir), vspeed = -speed * math.sin(dir),
            angle = math.rad(uniform(0, 360)), spin = math.rad(uniform(-6, 6)),
        }
    end
    return bouncers
end

local function logicMs(n)
    local bouncers = makeBouncers(n)
    for _ = 1, WARM_FRAMES do update(bouncers) end
    local frames = 0
    local t0 = love.timer.getTime()
    local t = t0
    while frames < MIN_FRAMES or t - t0 < MIN_SECONDS do
        update(bouncers)
        frames = frames + 1
        t = love.timer.getTime()
    end
    return (t - t0) * 1000 / frames
end

-- A small soft-edged disc with a notch, so that its turning shows.
local function spriteImage()
    local data = love.image.newImageData(16, 16)
    data:mapPixel(function(x, y)
        local dx, dy = x + 0.5 - 8, y + 0.5 - 8
        local d = math.sqrt(dx * dx + dy * dy)
        local a = d < 7 and 1 or (d < 8 and 8 - d or 0)
        if dx > 2 and math.abs(dy) < 1.5 then a = 0 end
        return 240 / 255, (140 + 6 * y) / 255, 40 / 255, a
    end)
    return love.graphics.newImage(data)
end

local toldRenderer = false

local function renderMs(n)
    if not toldRenderer then
        local name, version, vendor, device = love.graphics.getRendererInfo()
        io.stderr:write(string.format("bounce_love: %s %s, %s %s\n", name, version, vendor, device))
        toldRenderer = true
    end
    local image = spriteImage()
    local bouncers = makeBouncers(n)
    local busy, frames, f = 0, 0, 0
    local start = love.timer.getTime()
    while true do
        love.event.pump()
        update(bouncers)
        for i = 1, n do
            local o = bouncers[i]
            o.angle = (o.angle + o.spin) % (2 * math.pi)
        end
        local t0 = love.timer.getTime()
        love.graphics.clear(40 / 255, 60 / 255, 90 / 255)
        for i = 1, n do
            local o = bouncers[i]
            love.graphics.draw(image, o.x, o.y, -o.angle, 1, 1, HALF, HALF)
        end
        love.graphics.present()
        local t1 = love.timer.getTime()
        f = f + 1
        if f > WARM_FRAMES / 4 then
            busy = busy + (t1 - t0)
            frames = frames + 1
            if frames >= MIN_FRAMES / 2 and t1 - start >= MIN_SECONDS then break end
        end
    end
    image:release()
    return busy * 1000 / frames
end

function love.run()
    local jobs, kind = {}, "logic"
    local words = love.arg.parseGameArguments(arg)
    for _, word in ipairs(words) do
        if word == "logic" or word == "render" then
            kind = word
        elseif tonumber(word) and tonumber(word) > 0 then
            jobs[#jobs + 1] = {kind, tonumber(word)}
        end
    end
    if #jobs == 0 then
        for _, n in ipairs({1000, 2000, 5000, 10000}) do jobs[#jobs + 1] = {"logic", n} end
    end
    return function()
        for _, job in ipairs(jobs) do
            if job[1] == "render" and not love.graphics then
                io.stderr:write("bounce_love: rendering needs the window and graphics modules\n")
                return 1
            end
            local ms = job[1] == "logic" and logicMs(job[2]) or renderMs(job[2])
            io.stdout:write(string.format("%s %d %.6f\n", job[1], job[2], ms))
            io.stdout:flush()
        end
        return 0
    end
end
