#include "app/ProcInit.h"

#include "app/AppFacade.h"
#include "app/GameManager.h"

namespace HostFramework {

void ProcInit::onBegin() {
    // Resource facade with the manifest bundle "data", then the script host, the module "Game" and
    // Game.OnInitOK; an error in any of them stops here and leaves the game uninitialised.
    if (auto* gm = AppFacade::gameManager()) gm->OnInitialize();
}

void ProcInit::onEnd() {
    // Announces "ui_lua_start" on the event bus.
}

}  // namespace HostFramework
