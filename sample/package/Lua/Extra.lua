-- The sample's extra pack: when the URL configuration names one ("extra": {"file": ...}), it is
-- fetched from the update server and unpacked below the data folder on worker jobs, while the
-- frames keep running; each result is logged as the result JSON the jobs hand back.
local Util = HostFramework.Util
local Jobs = HostFramework.ThreadEvents

local Extra = { done = false }

-- The result JSON on one line.
local function oneLine(json)
    return (json:gsub("%s*\n%s*", " "))
end

-- Waits on the job, then for its result, which reaches the main thread in a later frame.
local function await(job, result)
    Wait.Handle(job)
    while result() == nil do Wait.Frames(1) end
    return result()
end

function Extra.Fetch(baseUrl, config, onDone)
    local folder = Util.DataPath .. "extra/"
    local zip = folder .. config.file
    local firstFrame = Engine.Time.frameCount
    Wait.Start(function()
        local downloaded, unpacked
        local json = await(Jobs.Download(baseUrl .. config.file, zip, tonumber(config.size) or 0, config.md5,
                                         function(r) downloaded = r end), function() return downloaded end)
        Util.Log("Extra: download " .. oneLine(json))
        json = await(Jobs.ExtraZip(zip, folder .. "unpacked", function(r) unpacked = r end),
                     function() return unpacked end)
        Util.Log("Extra: unpack " .. oneLine(json))
        Util.Log("Extra: " .. (Engine.Time.frameCount - firstFrame) .. " frames ran meanwhile")
        Extra.done = true
        if onDone then onDone() end
    end)
end

return Extra
