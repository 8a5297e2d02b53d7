-- The player's language choice, kept in the persistent key-value store: the shell's own texts follow
-- "localLanguage" and the boot screen's follow "select_lan". Both are read once at start-up, so a
-- choice shows from the next start.
local Language = {}

local Util = HostFramework.Util

-- The boot screen's text table numbers its languages.
local BOOT_NUMBER = {
    English = 1, ChineseTraditional = 2, German = 3, French = 4, Chinese = 5, ChineseSimplified = 5,
    Korean = 6, Russian = 7, Spanish = 8, Vietnamese = 9, Japanese = 10,
}

function Language.Choose(name)
    local prefs = Engine.PlayerPrefs
    prefs.SetString("localLanguage", name)
    prefs.SetInt("select_lan", BOOT_NUMBER[name] or 0)
    prefs.Save()
    Util.Log("Language: " .. name .. " chosen, shown from the next start")
end

return Language
