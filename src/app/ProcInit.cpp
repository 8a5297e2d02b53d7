#include "app/ProcInit.h"

#include "app/AppFacade.h"
#include "app/EventManager.h"
#include "app/GameManager.h"
#include "app/LuaManager.h"
#include "app/UtilCallMethod.h"

namespace HostFramework {

void ProcInit::onBegin() {
    // An error in any step but the game's own OnInitOK stops here and leaves the game uninitialised.
    initializeResources("data");
    auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
    if (!lua) throw Engine::NullReference("Object reference not set to an instance of an object");
    lua->InitStart();
    lua->DoFile("Game");
    CallMethodLua("Game", "OnInitOK");
    if (auto* gm = AppFacade::gameManager()) gm->OnInitialize();
}

void ProcInit::onEnd() {
    if (auto* bus = AppFacade::eventManager()) bus->DispatchEvent(std::string("ui_lua_start"));
}

}  // namespace HostFramework
