/*
 * Keeps a shared facade, built on first use, and gives Lua access to it and to six of its
 * managers.
 */
#include "app/AppFacade.h"

#include "lua/Lua.h"

namespace HostFramework {

AppFacade& AppFacade::Instance() {
    static AppFacade instance;
    return instance;
}

// Runs while the static in Instance is being built, so nothing InitFramework reaches may call
// Instance.
AppFacade::AppFacade() { InitFramework(); }

void AppFacade::StartUp() { startUp(*this); }

// The typed getters hand the scripts each manager as its own exposed class.
static Lua::Registration reg([] {
    // Looks the manager up on each read, not at registration. Only the name's pointer is captured,
    // so its characters must outlive the getter.
    auto get = [](const char* name) { return [name] { return AppFacade::Instance().GetManagerObject(name); }; };
    Lua::Class<AppFacade>("HostFramework.AppFacade")
        .Base<Facade>()
        .Constructor<>()
        .StaticProperty("Instance", [] { return &AppFacade::Instance(); })
        .Method("StartUp", &AppFacade::StartUp)
        .StaticProperty("gameManager", get(ManagerName::Game))
        .StaticProperty("resourceManager", get(ManagerName::Resource))
        .StaticProperty("eventManager", get(ManagerName::Event))
        .StaticProperty("tcpManager", get(ManagerName::TCP))
        .StaticProperty("versionManager", get(ManagerName::Version))
        .StaticProperty("appleSignInManager", get(ManagerName::AppleSignIn));
});

}  // namespace HostFramework
