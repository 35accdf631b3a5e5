-- The bouncers benchmark in LOVE. The logic figure needs no window, so a run
-- that asks only for it starts without one (and without a display); a run
-- with "render" opens a 1024 x 768 window without vertical sync.

local function wantsRender()
    for _, word in ipairs(arg or {}) do
        if word == "render" then return true end
    end
    return false
end

function love.conf(t)
    t.identity = "pawplay-peers"
    t.console = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.touch = false
    t.modules.video = false
    if wantsRender() then
        t.window.title = "bouncers"
        t.window.width = 1024
        t.window.height = 768
        t.window.vsync = 0
        t.window.resizable = false
    else
        t.window = false
        t.modules.window = false
        t.modules.graphics = false
    end
end
