-- The entry module of the sample game: the host runs it when the scripts start and calls these
-- hooks. A real game builds its first screen and switches to its own states in OnInitOK.
Game = Game or {}

function Game.OnInitOK()
    Game.started = true
end

function Game.OnEnterBackground()
    Game.background = true
end

function Game.OnEnterForeground()
    Game.background = false
end

function Game.OnDestroy()
    Game.started = false
end

return Game
