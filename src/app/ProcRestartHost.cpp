#include "app/ProcRestartHost.h"

#include <memory>

#include "app/AppFacade.h"
#include "app/GameManager.h"
#include "update/ProcUpdateClient.h"

namespace HostFramework {

void ProcRestartHost::onBegin() {
    if (auto* gm = AppFacade::gameManager()) gm->StartRoutine(DoCleanupAndRestart());
}

Engine::Routine<> ProcRestartHost::DoCleanupAndRestart() {
    co_await Engine::NextFrame();
    // Game.OnDestroy, closing the script host, the TCP channels and the funnel clock restart join
    // here with their managers.
    GameManager::initialize = false;
    if (auto* gm = AppFacade::gameManager()) gm->ChangeState(std::make_shared<ProcUpdateClient>(), false);
}

}  // namespace HostFramework
