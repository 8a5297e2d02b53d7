#pragma once
// Runs the scripts' beats: UpdateBeat every frame, LateUpdateBeat after all per-frame updates,
// FixedUpdateBeat every physics step, and drains the script references released off the main
// thread. Lives exactly as long as the running script host.
#include "engine/core/Component.h"
#include "lua/State.h"

namespace HostFramework {

class LuaFrameDriver : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.LuaFrameDriver")
public:
    void Setup(Lua::State* state) { state_ = state; }
    // Forgets the beat tables and the state (the host is closing).
    void Release();

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;

private:
    struct Beat {
        Lua::Table table;
        Lua::Function fire;
    };
    bool Fetch(const char* name, Beat& beat);

    Lua::State* state_ = nullptr;
    bool ready_ = false;
    Beat update_, late_, fixed_;
};

}  // namespace HostFramework
