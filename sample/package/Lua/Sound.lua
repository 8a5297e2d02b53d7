-- The sample's sounds: background music from the package's audio bundle with an effect over it; then
-- the music is muted and the effect plays again, as loud as before. The engine logs each sound it
-- is told to play (shown with --log-level info).
local Sound = {}

local Util = HostFramework.Util

function Sound.Play()
    local rm = HostFramework.LuaHelper.GetResManager()
    local sound = HostFramework.LuaHelper.GetSoundManager()
    local theme = rm:LoadAsset("Res/Audio", "theme", "Engine.AudioClip")
    local hit = rm:LoadAsset("Res/Audio", "hit", "Engine.AudioClip")
    sound:PlayBacksound(theme)
    sound:PlaySoundEffect(hit)
    sound.BGaudio.volume = 0
    sound:PlaySoundEffect(hit)
    Util.Log(string.format("Sound: music %s (%.2f s) muted, effect %s (%.2f s) at volume %g", theme.name, theme.length,
        hit.name, hit.length, sound.effectVolume))
end

return Sound
