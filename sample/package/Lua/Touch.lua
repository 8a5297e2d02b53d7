-- A touch pad in the middle of the screen whose pointer callbacks log what they get and at which
-- frame, so a --sim file (sample/touch.sim.json) can show taps, long presses, drags, pinches and
-- the wheel in a headless run. The pad is also a button: a tap selects it (its tint turns to the
-- selected colour), and then the Return key submits it, which clicks the button. Its own canvas
-- sorts it above the lobby, so the pointer reaches it on every screen.
local Touch = {}

local E = HostFramework.EventListener
local Util = HostFramework.Util

local PAD = [[{"name": "TouchPad", "components": [
  {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [400, 400]}},
  {"type": "Engine.UI.Image"},
  {"type": "Engine.UI.Canvas", "fields": {"sortingOrder": 10}},
  {"type": "Engine.UI.Button", "fields": {"targetGraphic": {"ref": ".", "component": "Engine.UI.Image"},
    "colors": {"fadeDuration": 0}}},
  {"type": "HostFramework.LuaButtonAssist"}]}]]

local function note(what)
    Util.Log(string.format("Touch: %s at frame %d", what, Engine.Time.frameCount))
end

function Touch.Open(canvas)
    local pad = Engine.SceneObject.Instantiate(PAD, canvas)
    E.AddDown(pad, function(e) note("down " .. e.pointerId) end)
    E.AddUp(pad, function(e) note(e and ("up " .. e.pointerId) or "up") end)
    E.AddClick(pad, function() note("click") end)
    E.AddClickOnly(pad, function() note("clickOnly") end)
    E.AddLongPress(pad, function(threshold) note("longPress " .. threshold) end)
    E.AddDragBegin(pad, function(e) note("dragBegin " .. e.pointerId) end)
    E.AddDrag(pad, function(e) note("drag " .. e.pointerId) end)
    E.AddDragEnd(pad, function(e) note("dragEnd " .. e.pointerId) end)
    E.AddPinch(pad, function(e, amount) note(string.format("pinch %.3f", amount)) end)
    -- The selected object gets an update every frame: only the first after each select is told.
    local updated = false
    E.AddSelect(pad, function() note("select"); updated = false end)
    E.AddUpdateSelect(pad, function()
        if not updated then note("updateSelect") end
        updated = true
    end)
    pad:GetComponent("HostFramework.LuaButtonAssist").OnClick = function() note("button click") end
    return pad
end

return Touch
