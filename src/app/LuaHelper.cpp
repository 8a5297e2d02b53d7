#include "app/LuaHelper.h"

#include "engine/Log.h"
#include "lua/Lua.h"

namespace HostFramework {

// Each getter hands the manager as its own exposed class. GetLuaManager stays host-only.
static Lua::Registration reg([] {
    auto get = [](const char* name) { return [name] { return AppFacade::Instance().GetManagerObject(name); }; };
    Lua::Class<LuaHelper>("HostFramework.LuaHelper")
        .Static("GetResManager", get("ResourceManager"))
        .Static("GetSoundManager", get("SoundManager"))
        .Static("GetThreadManager", get("ThreadManager"))
        .Static("GetGameManager", get("GameManager"))
        .Static("GetEventManager", get("EventManager"))
        .Static("GetTcpManager", get("TCP"))
        .Static("GetDatabaseManager", get("DatabaseManager"))
        .Static("GetReportErrorManager", get("ReportErrorManager"))
        .Static("GetAppleSignInManager", get("AppleSignInManager"))
        // The full name of a class the scripts can name (a command type, say), or nil.
        .Static("GetType",
                [](const std::string& classname) -> std::optional<std::string> {
                    if (classname == Facade::ControllerCommandTypeName || LuaHelper::GetType(classname) ||
                        Lua::FindClass(classname))
                        return classname;
                    return std::nullopt;
                })
        .Static("OnCallLuaFunc",
                [](const Lua::Bytes& data, Lua::Function func) {
                    if (func) func.Call(data);
                    Engine::Log::Warning("OnCallLuaFunc length:>>" + std::to_string(data.size()));
                })
        .Static("OnJsonCallFunc", [](const std::string& data, Lua::Function func) {
            Engine::Log::Warning("OnJsonCallback data:>>" + data + " lenght:>>" + std::to_string(data.size()));
            if (func) func.Call(data);
        });
});

}  // namespace HostFramework
