#include "app/ProcInit.h"

#include "app/AppFacade.h"
#include "app/EventManager.h"
#include "app/GameManager.h"
#include "app/LuaManager.h"
#include "app/UtilCallMethod.h"
#include "engine/core/Runtime.h"

namespace HostFramework {

namespace {
// An error in any step but the game's own OnInitOK stops here and leaves the game uninitialised.
void StartScripts(LuaManager* lua) {
    ProcInit::initializeResources("data");
    if (!lua) throw Engine::NullReference("Object reference not set to an instance of an object");
    lua->InitStart();
    lua->DoFile("Game");
    CallMethodLua("Game", "OnInitOK");
    if (auto* gm = AppFacade::gameManager()) gm->OnInitialize();
}
}  // namespace

void ProcInit::onBegin() {
    auto* lua = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
    // A script of the running state asked for it: the restart of the host runs whole once that
    // call has returned, so the game module goes into the new state.
    if (lua && lua->ScriptRunning()) {
        Engine::Runtime::Current().mainThreadQueue()->Post([self = Engine::Ref<LuaManager>(lua)] {
            if (LuaManager* m = self.get()) StartScripts(m);
        });
        return;
    }
    StartScripts(lua);
}

void ProcInit::onEnd() {
    if (auto* bus = AppFacade::eventManager()) bus->DispatchEvent(std::string("ui_lua_start"));
}

}  // namespace HostFramework
