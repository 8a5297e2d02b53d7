-- A board painted with the pointer. The board is a 10 x 10 plane at the world's origin, one world
-- unit to 64 screen pixels around the screen's middle, so a pointer at (sx, sy) paints the point
-- ((sx - 640) / 64, (sy - 360) / 64, 0). Strokes come from a --sim file (sample/paint.sim.json).
-- After each stroke the board's mask is written as a PNG, under the data folder, to the file that
-- the configuration's "paint.mask" names; after "paint.strokes" strokes the sample is done.
local Paint = {}

local E = HostFramework.EventListener
local Util = HostFramework.Util

local BOARD = [[{"name": "PaintBoard", "children": [
  {"name": "Painter", "components": [{"type": "HostFramework.PaintManager", "fields": {
    "texturePaint": "HostFramework/TexturePaint", "maskRadius": 0.5, "maskColor": [1, 0.5, 0, 1]}}]},
  {"name": "Board", "components": [
    {"type": "Engine.Renderer", "fields": {"mesh": {"plane": [10, 10]}, "materials": ["Engine/Unlit"]}},
    {"type": "HostFramework.Paintable", "fields": {"TEXTURE_SIZE": 128,
      "mgr": {"ref": "Painter", "component": "HostFramework.PaintManager"}}}]}]}]]

-- Its own canvas, drawn (and hit) above the lobby and the touch pad.
local PAD = [[{"name": "PaintPad", "components": [
  {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [1280, 720]}},
  {"type": "Engine.UI.Canvas", "fields": {"sortingOrder": 20}},
  {"type": "Engine.UI.Image"}]}]]

local PIXELS_PER_UNIT = 64

local function toWorld(position)
    return { x = (position.x - 640) / PIXELS_PER_UNIT, y = (position.y - 360) / PIXELS_PER_UNIT, z = 0 }
end

function Paint.Open(canvas, config, onDone)
    local board = Engine.SceneObject.Instantiate(BOARD)
    local painter = board:Find("Painter"):GetComponent("HostFramework.PaintManager")
    local renderer = board:Find("Board"):GetComponent("Engine.Renderer")
    local pad = Engine.SceneObject.Instantiate(PAD, canvas)
    local strokes = 0
    Util.Log(string.format("Paint: board open at frame %d", Engine.Time.frameCount))
    local function brush(e) painter:paint(toWorld(e.position), 1) end
    E.AddDown(pad, brush)
    E.AddDrag(pad, brush)
    E.AddUp(pad, function()
        -- The frame's points are painted at its end; paint them now so the file has the whole stroke.
        painter:LateUpdate()
        strokes = strokes + 1
        renderer.material:GetTexture("_Mask"):WritePng(Util.DataPath .. config.mask)
        Util.Log("Paint: stroke " .. strokes .. " painted, mask written to " .. config.mask)
        if strokes == (config.strokes or 1) then
            Paint.done = true
            onDone()
        end
    end)
end

return Paint
