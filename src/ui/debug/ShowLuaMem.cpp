#include "ui/debug/ShowLuaMem.h"

#include "app/AppFacade.h"
#include "app/LuaManager.h"
#include "app/ManagerName.h"
#include "engine/core/Runtime.h"
#include "engine/core/Types.h"

namespace HostFramework {

void ShowLuaMem::Start() { ShowLabel("LuaMem: ", {150, 30, 200, 60}, &memory_); }

void ShowLuaMem::Update() {
    cur -= float(Engine::Runtime::Current().clock().deltaTime);
    if (cur > 0.f) return;
    auto* host = AppFacade::Instance().GetManager<LuaManager>(ManagerName::Lua);
    Lua::State* state = host ? host->LuaState() : nullptr;
    if (!state || state->Disposed()) return;
    cur = updateInterval;
    memory_ = float(state->MemoryKilobytes());
}

namespace {
const bool registered = [] {
    Engine::Types::Register<ShowLuaMem>("HostFramework.ShowLuaMem");
    return true;
}();
}  // namespace

}  // namespace HostFramework
