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
#include "lua/Class.h"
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
    AddManager<VersionManager>("VersionManager");
    AddManager<LuaManager>("LuaManager");
    AddManager<Manager>("SoundManager");
    AddManager<ResourceManager>("ResourceManager");
    AddManager<ThreadManager>("ThreadManager");
    AddManager<GameManager>("GameManager");
    AddManager<CommandManager>("CommandManager");
    AddManager<NetworkManager>("Network");
    AddManager<ReportErrorManager>("ReportErrorManager");
    AddManager<EventManager>("EventManager");
    AddManager<TcpManager>("TCP");
    AddManager<DatabaseManager>("DatabaseManager");
    AddManager<AppleSignInManager>("AppleSignInManager");

    if (auto* gm = gameManager()) gm->ChangeState(std::make_shared<ProcUpdateClient>(), false);
    Engine::Log::Info("AppFacade.StartUp end");
    if (firebase) firebase->LogHotfixEventWithCoroutine(TrackConst::CustomValueHotfixAppFacadeStartupEnd);
}

// The registry as the scripts see it. Managers travel as their own registered classes.
static Lua::Registration reg([] {
    auto get = [](const char* name) { return AppFacade::Instance().GetManagerObject(name); };
    Lua::Class<Facade>("HostFramework.Facade")
        .Method("AddManager", [](Facade& f, const std::string& name, Engine::Object* obj) { f.AddManager(name, obj); })
        .Method("RemoveManager", &Facade::RemoveManager)
        .Method("RemoveAllManger", &Facade::RemoveAllManger)
        .Method("RemoveCommand", [](Facade& f, const std::string& name) { f.RemoveCommand(name); })
        .Method("HasCommand", [](Facade& f, const std::string& name) { return f.HasCommand(name); })
        .Method("RemoveMultiCommand", &Facade::RemoveMultiCommand)
        .Method("SendMessageCommand", [](Facade& f, const std::string& name) { f.SendMessageCommand(name); })
        .Method("SendMessageCommand",
                [](Facade& f, const std::string& name, const Lua::Value& body) { f.SendMessageCommand(name, body); })
        .Property("AppGameManager", [](Facade& f) { return f.AppGameManager(); });
    Lua::Class<AppFacade>("HostFramework.AppFacade")
        .Base<Facade>()
        .Factory([] { return &AppFacade::Instance(); })
        .StaticProperty("Instance", [] { return &AppFacade::Instance(); })
        .Method("StartUp", &AppFacade::StartUp)
        .StaticProperty("gameManager", [get] { return get("GameManager"); })
        .StaticProperty("resourceManager", [get] { return get("ResourceManager"); })
        .StaticProperty("eventManager", [get] { return get("EventManager"); })
        .StaticProperty("tcpManager", [get] { return get("TCP"); })
        .StaticProperty("versionManager", [get] { return get("VersionManager"); })
        .StaticProperty("appleSignInManager", [get] { return get("AppleSignInManager"); });
    auto helper = Lua::StaticClass("HostFramework.LuaHelper");
    for (auto [script, name] : {std::pair{"GetResManager", "ResourceManager"}, {"GetSoundManager", "SoundManager"},
                                {"GetThreadManager", "ThreadManager"}, {"GetGameManager", "GameManager"},
                                {"GetEventManager", "EventManager"}, {"GetTcpManager", "TCP"},
                                {"GetDatabaseManager", "DatabaseManager"}, {"GetReportErrorManager", "ReportErrorManager"},
                                {"GetAppleSignInManager", "AppleSignInManager"}}) {
        helper.Static(script, [get, name] { return get(name); });
    }
    helper.Static("GetType", [](const std::string& classname) -> std::optional<std::string> {
        if (auto* e = LuaHelper::GetType(classname)) return e->name;
        return std::nullopt;
    });
});

}  // namespace HostFramework
