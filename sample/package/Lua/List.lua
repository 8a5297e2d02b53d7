-- Two recycling lists on the left of the screen, shown when the URL configuration has "list": a
-- list of 100 items that plays its entrance and that a --sim drag (sample/list.sim.json) scrolls,
-- and a list of 30 items showing its end. Once the dragged list has come to rest, the sample scrolls
-- it to item 57 without animation, deletes the last 5 items of the other one and rebuilds it; each
-- step logs the items in view. With "quit" in the list's configuration the sample ends after that.
local List = {}

local json = require("cjson")
local Util = HostFramework.Util
local E = HostFramework.EventListener

local CELL = "Res/Prefabs/UI/List/ListCell.prefab"

local function listJson(name, x, height, count)
    return json.encode({name = name, components = {
        {type = "Engine.UI.RectTransform", fields = {anchorMin = {0, 0.5}, anchorMax = {0, 0.5},
            anchoredPosition = {x, 0}, sizeDelta = {300, height}}},
        {type = "Engine.UI.Image"},
        {type = "HostFramework.RecyclingDataListView", fields = {
            content = {ref = "Content", component = "Engine.UI.RectTransform"}, totalCount = count}}},
        children = {{name = "Content", components = {{type = "Engine.UI.RectTransform"}}}}})
end

local function inView(list)
    local first = list:GetFirstItem()
    local last = list:GetLastItem()
    return string.format("items %d to %d in view", first, last)
end

local function note(text)
    Util.Log(string.format("List: %s at frame %d", text, Engine.Time.frameCount))
end

local function make(canvas, name, x, height, items)
    local obj = Engine.SceneObject.Instantiate(listJson(name, x, height, #items), canvas)
    local list = obj:GetComponent("HostFramework.RecyclingDataListView")
    list.prefab = HostFramework.LuaHelper.GetResManager():LoadAsset(CELL)
    list.provideDataCallback = function(cell, index)
        cell:Find("Label"):GetComponent("Engine.UI.Text").text = items[index + 1]
    end
    return list
end

local function names(n)
    local t = {}
    for i = 1, n do t[i] = "Item " .. (i - 1) end
    return t
end

-- Waits until the list has stopped moving after a drag.
local function rest(list)
    repeat Wait.Frames(1) until list.velocity.y == 0 and list.velocity.x == 0
end

function List.Open(canvas, config)
    local long = make(canvas, "LongList", 200, 300, names(100))
    local short = names(30)
    local shortList = make(canvas, "ShortList", 1100, 250, short)
    long:doAnim()
    shortList:RefillCellsFromEnd()
    local dragged = false
    long.onValueChanged = function(pos) List.position = pos end
    E.AddDragEnd(long.gameObject, function()
        if dragged then return end
        dragged = true
        Wait.Start(function()
            rest(long)
            note("after the drag, " .. inView(long))
            long:ScrollToCell(57, 0)
            Wait.Frames(1)
            note("ScrollToCell(57, 0): " .. inView(long))
            for _ = 1, 5 do table.remove(short) end
            shortList:RefreshDelCell(#short)
            note("after deleting 5 of 30: " .. inView(shortList))
            if config.quit then Engine.Application.Quit() end
        end)
    end)
    note("opened, " .. inView(shortList))
end

return List
