#include "app/ProcRestartHost.h"

#include <memory>

#include "app/AppFacade.h"
#include "app/GameManager.h"
#include "app/LuaManager.h"
#include "app/UtilCallMethod.h"
#include "network/TcpManager.h"
#include "platform/FirebaseManager.h"
#include "update/ProcUpdateClient.h"

namespace HostFramework {

void ProcRestartHost::onBegin() {
    if (auto* gm = AppFacade::gameManager()) gm->StartRoutine(DoCleanupAndRestart());
}

Engine::Routine<> ProcRestartHost::DoCleanupAndRestart() {
    co_await Engine::NextFrame();
    CallMethodLua("Game", "OnDestroy");
    if (auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua)) lua->Close();
    GameManager::initialize = false;
    if (auto* tcp = AppFacade::tcpManager()) tcp->CloseAll();
    if (auto* firebase = FirebaseManager::GetInstance()) firebase->ResetStartTime();
    if (auto* gm = AppFacade::gameManager()) gm->ChangeState(std::make_shared<ProcUpdateClient>(), false);
}

}  // namespace HostFramework
