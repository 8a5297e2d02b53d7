-- The sample's 3D corner, shown with the lobby: cameras that fit themselves to the screen shape, a
-- flag that faces the camera with a label on the canvas that follows it, and a hex board whose
-- clicked cells are logged.
local Util = HostFramework.Util

local Scene3D = {}

function Scene3D.Show(layer)
    local rm = HostFramework.LuaHelper.GetResManager()
    local scene = Engine.SceneObject.Instantiate(rm:LoadAsset("Res/Prefabs/Scene3D/Scene3D.prefab"), nil)
    local camera = scene:Find("MainCamera"):GetComponent("Engine.Camera")
    local brain = scene:Find("MainCamera"):GetComponent("Engine.CameraBrain")
    Util.setCameraBlendDefinitionStyle(brain, 6)
    Util.setCameraBlendTime(brain, 0.5)

    local flag = scene:Find("Flag")
    local label = Engine.SceneObject.Instantiate(rm:LoadAsset("Res/Prefabs/Scene3D/FlagLabel.prefab"), layer)
    local follow = label:GetComponent("HostFramework.UIFollow3DGo")
    follow.worldCamera = camera
    follow.rootCanvasRtf = layer:GetComponent("Engine.UI.RectTransform")
    follow.content = label:Find("Content")
    follow.offset = {x = 0, y = 40}
    follow.targetTf = flag
    flag:GetComponent("HostFramework.GizmosHelper").radiusY = 0.75

    local board = scene:Find("Board"):GetComponent("HostFramework.GridEventHandler")
    board.clickHandler = function(cell)
        Util.Log("Scene3D: clicked cell " .. cell.x .. ", " .. cell.y)
    end

    local line = HostFramework.Algorithm.HexLinedraw({q = 0, r = 0}, {q = 3, r = -1})
    local ring = HostFramework.Algorithm.Ring({q = 0, r = 0}, 2)
    local path = HostFramework.BezierUtils.GetBeizerList({0, 0, 0}, {1, 2, 0}, {2, 0, 0}, 5)
    Util.Log(string.format("Scene3D: screen %dx%d, camera fov %.7g, hex line of %d cells, ring of %d, curve of %d points",
        Engine.Screen.width, Engine.Screen.height, camera.fieldOfView, #line, #ring, #path))
    return scene
end

return Scene3D
