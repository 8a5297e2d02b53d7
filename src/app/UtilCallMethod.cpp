#include "app/ManagerName.h"
#include "app/UtilCallMethod.h"

#include "app/AppFacade.h"
#include "app/LuaManager.h"
#include "app/Util.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "lua/Class.h"

namespace HostFramework {

Lua::Values CallMethodLua(const std::string& module, const std::string& func, const Lua::Values& args) {
    auto* mgr = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
    if (!mgr) return {};
    return mgr->CallFunction(module + "." + func, args);
}

void CallMethodLua(const std::string& module, const std::string& func) {
    Engine::Guard(
        [&] {
            auto* mgr = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
            // Thrown inside the guard so that a missing manager reaches the same log handler as a
            // script error.
            if (!mgr) throw Engine::NullReference("Object reference not set to an instance of an object");
            mgr->CallFunction(module + "." + func);
        },
        [](std::string_view what) { Engine::Log::Error("CallMethod Lua: " + std::string(what)); });
}

void Util::CallMethod(const std::string& module, const std::string& func) { CallMethodLua(module, func); }

static Lua::Registration reg([] {
    Lua::StaticClass("HostFramework.Util")
        .Static("CallMethod", [](const std::string& m, const std::string& f) { CallMethodLua(m, f); })
        .Static("CallMethod", [](const std::string& m, const std::string& f, const Lua::Values& args) {
            return CallMethodLua(m, f, args);
        });
});

}  // namespace HostFramework
