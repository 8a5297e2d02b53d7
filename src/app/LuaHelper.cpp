#include "app/LuaHelper.h"

#include "app/ManagerName.h"
#include "engine/core/Log.h"
#include "lua/Lua.h"

namespace HostFramework {

// Each getter hands the manager as its own exposed class. GetLuaManager stays host-only.
static Lua::Registration reg([] {
    // The lambda keeps the pointer and not a copy of the text, so names passed here must outlive
    // the registration.
    auto get = [](const char* name) { return [name] { return AppFacade::Instance().GetManagerObject(name); }; };
    Lua::Class<LuaHelper>("HostFramework.LuaHelper")
        .Static("GetResManager", get(ManagerName::Resource))
        .Static("GetSoundManager", get(ManagerName::Sound))
        .Static("GetThreadManager", get(ManagerName::Thread))
        .Static("GetGameManager", get(ManagerName::Game))
        .Static("GetEventManager", get(ManagerName::Event))
        .Static("GetTcpManager", get(ManagerName::TCP))
        .Static("GetDatabaseManager", get(ManagerName::Database))
        .Static("GetReportErrorManager", get(ManagerName::ReportError))
        .Static("GetAppleSignInManager", get(ManagerName::AppleSignIn))
        // The full name of a class the scripts can name (a command type, say), or nil.
        .Static("GetType",
                [](const std::string& classname) -> std::optional<std::string> {
                    // Any one of three sources is enough: the controller command's name, the
                    // engine's type registry or the script class table.
                    if (classname == Facade::ControllerCommandTypeName || LuaHelper::GetType(classname) ||
                        Lua::FindClass(classname))
                        return classname;
                    return std::nullopt;
                })
        .Static("OnCallLuaFunc",
                [](const Lua::Bytes& data, Lua::Function func) {
                    // Here the log line follows the callback, so an error in the callback skips
                    // it; OnJsonCallFunc logs first.
                    if (func) func.Call(data);
                    Engine::Log::Warning("OnCallLuaFunc length:>>" + std::to_string(data.size()));
                })
        .Static("OnJsonCallFunc", [](const std::string& data, Lua::Function func) {
            Engine::Log::Warning("OnJsonCallback data:>>" + data + " lenght:>>" + std::to_string(data.size()));
            if (func) func.Call(data);
        });
});

}  // namespace HostFramework
