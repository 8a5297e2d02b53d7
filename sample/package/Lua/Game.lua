-- The entry module of the sample game. The host runs it when the scripts start and calls these hooks.
-- On start it opens a channel to the game server named in the URL configuration, sends a login frame,
-- logs the answer and moves on to its first own state, the lobby. When the URL configuration names a
-- shop, the sample shop opens the store as well; when it names an extra pack, the sample fetches and
-- unpacks it on worker jobs; with "timeline": true it plays the sample cutscene; when it names a paint
-- mask, a board takes pointer strokes; when it names a language, the sample saves it as the player's
-- choice for the next start. It plays its music and an effect from the start.
Game = Game or {}

local json = require("cjson")
local Util = HostFramework.Util

local MSG_LOGIN = 1001
local USER_ID = 42
Game.build = require("GameBuild")
local Shop = require("Shop")
local Extra = require("Extra")
local Touch = require("Touch")
local Timeline = require("Timeline")
local Scene3D = require("Scene3D")
local Paint = require("Paint")
local Sound = require("Sound")
local List = require("List")
local Language = require("Language")

local Lobby = { __cname = "LobbyState" }

-- The lobby's screen: its title takes the whole "LobbyTitle" style (gradient, shadow, outline, size
-- to fit) once it is on the canvas; the badge keeps what its creation gave it (font, colour, outline).
local function showLobby()
    local rm = HostFramework.LuaHelper.GetResManager()
    local layout = rm:LoadAsset("Res/Prefabs/UI/Lobby/LobbyLayer.prefab")
    local canvas = Engine.SceneObject.Find("init"):Find("ScreenCanvas2D")
    local layer = Engine.SceneObject.Instantiate(layout, canvas)
    local title = layer:Find("Title"):GetComponent("HostFramework.CommonText")
    title:fit()
    Util.Log("Game: lobby title styled as " .. title.nameType)
    -- Icons are styled by the scripts: the hero's frame, level and containers at once.
    local hero = layer:Find("Hero"):GetComponent("HostFramework.HeroIcon")
    hero:ForceFit()
    Util.Log("Game: hero icon styled as " .. hero.nameType)
    Scene3D.Show(layer)
end

-- With quitWhenLoggedIn the sample ends once it is in the lobby and its shop, extra pack, cutscene
-- and paint board (if any) are done.
local function quitWhenDone()
    if Game.quitWhenLoggedIn and Game.inLobby and (not Game.shop or Shop.done) and (not Game.extra or Extra.done)
        and (not Game.timeline or Timeline.done)
        and (not Game.paint or Paint.done) then
        Engine.Application.Quit()
    end
end

function Lobby:onBegin()
    showLobby()
    Util.Log("Game: in the lobby (" .. Game.build .. " scripts)")
    Game.inLobby = true
end

-- Quitting waits for the lobby's first frame, which fits its buttons and bars.
function Lobby:process()
    if Game.inLobby then quitWhenDone() end
end

-- The game server's address comes with the URL configuration, as do the sample's own switches.
local function readConfig()
    local text = HostFramework.LoadManager.LoadText("res/internal/configurl.txt")
    local config = json.decode(text)
    local server = config.gameServer or {}
    Game.quitWhenLoggedIn = config.quitWhenLoggedIn == true
    Game.shop = config.shop
    Game.extra = config.extra
    Game.timeline = config.timeline == true
    Game.paint = config.paint
    Game.list = config.list
    Game.language = config.language
    Game.downLoadServerUrl = config.downLoadServerUrl
    return server.host or "127.0.0.1", server.port or 8751
end

function Game.OnInitOK()
    Game.started = true
    Touch.Open(Engine.SceneObject.Find("init"):Find("ScreenCanvas2D"))
    local host, port = readConfig()
    if Game.shop then Shop.Open(Game.shop, quitWhenDone) end
    if Game.extra then Extra.Fetch(Game.downLoadServerUrl, Game.extra, quitWhenDone) end
    if Game.timeline then Timeline.Play(Engine.SceneObject.Find("init"):Find("ScreenCanvas2D"), quitWhenDone) end
    if Game.paint then Paint.Open(Engine.SceneObject.Find("init"):Find("ScreenCanvas2D"), Game.paint, quitWhenDone) end
    if Game.list then
        List.Open(Engine.SceneObject.Find("init"):Find("ScreenCanvas2D"), type(Game.list) == "table" and Game.list or {})
    end
    if type(Game.language) == "string" then Language.Choose(Game.language) end
    Sound.Play()
    Util.Log("Game: started with " .. Game.build .. " scripts, connecting to " .. host .. ":" .. port)
    local tcp = HostFramework.AppFacade.tcpManager
    local channel = tcp:CreateChannel(host, port, "game")
    channel.OnConnectFinish = function(ok)
        Util.Log("Game: connected " .. tostring(ok))
        if ok then
            channel:Send(USER_ID, MSG_LOGIN, 0, 1, "sample-session", 0, 1, 1, 1, 1, "login:player42")
        end
    end
    channel.OnRevData = function(userId, msgId, roomId, requestId, sequence, flag, apk, res, data, session, payload)
        Util.Log("Game: answer to message " .. msgId .. " for user " .. userId .. ": " .. payload)
        HostFramework.AppFacade.gameManager:ChangeLuaState(Lobby, false)
    end
    channel.OnDisconnect = function()
        Util.Log("Game: disconnected")
    end
    channel:Connect()
    Game.channel = channel
end

function Game.OnEnterBackground()
    Game.background = true
end

function Game.OnEnterForeground()
    Game.background = false
end

function Game.OnDestroy()
    Game.started = false
    if Game.channel then Game.channel:Close() end
    Game.channel = nil
end

return Game
