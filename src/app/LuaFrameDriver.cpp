#include "app/LuaFrameDriver.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace HostFramework {

bool LuaFrameDriver::Fetch(const char* name, Beat& beat) {
    beat.table = state_->GetTable(name);
    if (beat.table) beat.fire = beat.table.GetFunction("Fire");
    return beat.table && beat.fire;
}

void LuaFrameDriver::Start() {
    for (auto [name, beat] : {std::pair{"UpdateBeat", &update_}, {"LateUpdateBeat", &late_}, {"FixedUpdateBeat", &fixed_}}) {
        if (!state_) return;  // closed by a script that a lookup ran
        if (!Fetch(name, *beat)) {
            Release();
            Engine::Destroy(this);
            throw Lua::Error(std::string("Lua table ") + name + " not exists");
        }
    }
    ready_ = true;
}

// A beat may close the host (Release clears state_), so the step after it looks again.
void LuaFrameDriver::Update() {
    if (!ready_) return;
    const auto& clock = Engine::Runtime::Current().clock();
    try {
        update_.fire.Call(update_.table, clock.deltaTime, clock.unscaledDeltaTime);
    } catch (...) {
        if (state_) state_->DrainReleases();
        throw;
    }
    if (state_) state_->DrainReleases();
}

void LuaFrameDriver::LateUpdate() {
    if (!ready_) return;
    try {
        late_.fire.Call(late_.table);
    } catch (...) {
        if (state_) state_->CollectStep();
        throw;
    }
    if (state_) state_->CollectStep();
}

void LuaFrameDriver::FixedUpdate() {
    if (!ready_) return;
    fixed_.fire.Call(fixed_.table, Engine::Runtime::Current().clock().fixedDeltaTime);
}

void LuaFrameDriver::Release() {
    ready_ = false;
    update_ = {};
    late_ = {};
    fixed_ = {};
    state_ = nullptr;
}

}  // namespace HostFramework
