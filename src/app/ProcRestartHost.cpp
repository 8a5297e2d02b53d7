/*
 * Restarts the host one frame after the state begins, by ending the scripts, closing the script
 * host and entering the boot flow again.
 */
#include "app/ProcRestartHost.h"

#include "app/AppFacade.h"
#include "app/GameManager.h"
#include "app/LuaManager.h"
#include "app/UtilCallMethod.h"

namespace HostFramework {

void ProcRestartHost::onBegin() {
    // Without a game manager there is nothing to run the routine, and no restart happens.
    if (auto* gm = AppFacade::gameManager()) gm->StartRoutine(DoCleanupAndRestart());
}

Engine::Routine<> ProcRestartHost::DoCleanupAndRestart() {
    // The wait lets a script call that began the restart return before its Lua state is closed.
    co_await Engine::NextFrame();
    // Must come before Close, since it still runs inside the script state.
    CallMethodLua("Game", "OnDestroy");
    if (auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua)) lua->Close();
    GameManager::initialize = false;
    restartBoot();
}

}  // namespace HostFramework
