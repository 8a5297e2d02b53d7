-- The sample cutscene: a timeline with a video track and a subtitle track from the bundle
-- "Res/Timeline". The scripts look into it through TimeLineUtils, play it with the frames, slow it to
-- half speed (the video is then held at the timeline's position every frame), bring it back to
-- speed, then pause it and scrub it to two positions.
local Timeline = {}

local Util = HostFramework.Util
local U = HostFramework.TimeLineUtils

local function note(s)
    Util.Log("Timeline: " .. s)
end

local function caption(layer)
    local sprite = layer:Find("Caption"):GetComponent("Engine.UI.Image").sprite
    return sprite and sprite.name or "none"
end

function Timeline.Play(canvas, done)
    local rm = HostFramework.LuaHelper.GetResManager()
    local layer = Engine.SceneObject.Instantiate(rm:LoadAsset("Res/Timeline/CutsceneLayer.prefab"), canvas)
    local director = layer:GetComponent("Engine.Director")
    local binds = U.GetPlayableBindDict(director)
    local emitters = U.GetSignalEmitters(director)
    note("tracks " .. binds.Video.streamName .. " and " .. binds.Subs.streamName .. ", no track Missing: "
        .. tostring(U.GetTrackAsset(director, "Missing") == nil) .. ", signal Cue at " .. emitters.Cue.time)
    local ok, err = pcall(U.GetTransformClip, director, "Missing", "intro")
    note("a clip of a missing track: " .. (ok and "found" or tostring(err):match("no track %a+")))
    Wait.Start(function()
        director:Play()
        local video = U.GetTrackAsset(director, "Video"):GetClips()[1].asset
        note("state " .. U.GetDirectorState(director) .. ", video clip of " .. video.duration .. " s")
        Wait.Frames(10)
        U.SetTimeLineSpeed(director, 0.5)
        note("speed 0.5")
        Wait.Frames(3)
        U.SetTimeLineSpeed(director, 1)
        note("speed 1")
        Wait.Frames(3)
        director:Pause()
        note("state " .. U.GetDirectorState(director) .. ", caption " .. caption(layer))
        for _, t in ipairs({1.25, 2.5}) do
            director.time = t
            director:Evaluate()
        end
        note("scrubbed to " .. director.time .. ", caption " .. caption(layer))
        Timeline.done = true
        done()
    end)
end

return Timeline
