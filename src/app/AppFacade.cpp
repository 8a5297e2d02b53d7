#include "app/AppFacade.h"

#include <memory>

#include "app/Base.h"
#include "app/DatabaseManager.h"
#include "app/EventManager.h"
#include "app/ThreadManager.h"
#include "app/GameManager.h"
#include "app/LuaManager.h"
#include "app/LuaHelper.h"
#include "engine/Log.h"
#include "lua/Lua.h"
#include "network/CommandManager.h"
#include "network/NetworkManager.h"
#include "network/ReportErrorManager.h"
#include "network/TcpManager.h"
#include "resources/ResourceManager.h"
#include "platform/AppleSignInManager.h"
#include "platform/FirebaseManager.h"
#include "platform/TrackConst.h"
#include "update/ProcUpdateClient.h"
#include "update/VersionManager.h"

namespace HostFramework {

AppFacade& AppFacade::Instance() {
    static AppFacade instance;
    return instance;
}

AppFacade::AppFacade() { InitFramework(); }

void AppFacade::StartUp() {
    auto* firebase = FirebaseManager::GetInstance();
    if (firebase) firebase->LogHotfixEventWithCoroutine(TrackConst::CustomValueHotfixAppFacadeStartupBegin);
    Engine::Log::Info("AppFacade.StartUp start");
    // Each creation step runs inside its AddManager call and sees only the managers added before it.
    AddManager<VersionManager>(ManagerName::Version);
    AddManager<LuaManager>(ManagerName::Lua);
    AddManager<Manager>(ManagerName::Sound);
    AddManager<ResourceManager>(ManagerName::Resource);
    AddManager<ThreadManager>(ManagerName::Thread);
    AddManager<GameManager>(ManagerName::Game);
    AddManager<CommandManager>(ManagerName::Command);
    AddManager<NetworkManager>(ManagerName::Network);
    AddManager<ReportErrorManager>(ManagerName::ReportError);
    AddManager<EventManager>(ManagerName::Event);
    AddManager<TcpManager>(ManagerName::TCP);
    AddManager<DatabaseManager>(ManagerName::Database);
    AddManager<AppleSignInManager>(ManagerName::AppleSignIn);

    if (auto* gm = gameManager()) gm->ChangeState(std::make_shared<ProcUpdateClient>(), false);
    Engine::Log::Info("AppFacade.StartUp end");
    if (firebase) firebase->LogHotfixEventWithCoroutine(TrackConst::CustomValueHotfixAppFacadeStartupEnd);
}

// The typed getters hand the scripts each manager as its own exposed class.
static Lua::Registration reg([] {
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
