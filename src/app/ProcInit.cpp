#include "app/ProcInit.h"

#include "app/AppFacade.h"
#include "app/GameManager.h"
#include "app/LuaManager.h"
#include "app/UtilCallMethod.h"

namespace HostFramework {

void ProcInit::onBegin() {
    // Resource facade with the manifest bundle "data" joins here once it exists. Then the script
    // host, the module "Game" and Game.OnInitOK; an error in the first two stops here and leaves
    // the game uninitialised.
    auto* lua = AppFacade::Instance().GetManager<LuaManager>("LuaManager");
    if (!lua) throw Engine::NullReference("Object reference not set to an instance of an object");
    lua->InitStart();
    lua->DoFile("Game");
    CallMethodLua("Game", "OnInitOK");
    if (auto* gm = AppFacade::gameManager()) gm->OnInitialize();
}

void ProcInit::onEnd() {
    // Announces "ui_lua_start" on the event bus.
}

}  // namespace HostFramework
