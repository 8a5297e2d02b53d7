#include "app/AppFacade.h"

#include <memory>

#include "app/Base.h"
#include "app/GameManager.h"
#include "app/LuaManager.h"
#include "engine/Log.h"
#include "platform/AppleSignInManager.h"
#include "platform/FirebaseManager.h"
#include "platform/TrackConst.h"
#include "update/ProcUpdateClient.h"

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
    AddManager<Manager>("VersionManager");
    AddManager<LuaManager>("LuaManager");
    AddManager<Manager>("SoundManager");
    AddManager<Manager>("ResourceManager");
    AddManager<Manager>("ThreadManager");
    AddManager<GameManager>("GameManager");
    AddManager<Manager>("CommandManager");
    AddManager<Manager>("Network");
    AddManager<Manager>("ReportErrorManager");
    AddManager<Manager>("EventManager");
    AddManager<Manager>("TCP");
    AddManager<Manager>("DatabaseManager");
    AddManager<AppleSignInManager>("AppleSignInManager");

    if (auto* gm = gameManager()) gm->ChangeState(std::make_shared<ProcUpdateClient>(), false);
    Engine::Log::Info("AppFacade.StartUp end");
    if (firebase) firebase->LogHotfixEventWithCoroutine(TrackConst::CustomValueHotfixAppFacadeStartupEnd);
}

}  // namespace HostFramework
