#pragma once
// A real script state for the script-facing tests of the network and update classes, its waits
// hosted on a component of an object the test names (see ScriptHost.h for the waits).
#include <memory>
#include <string>

#include "app/ThreadJob.h"
#include "support/ScriptHost.h"

namespace TestSupport {

// The job handle as the scripts see it; registered here only when nothing else did.
inline void ExposeThreadJob() {
    using HostFramework::ThreadJob;
    if (!Lua::ClassOf<ThreadJob>().registered)
        Lua::Class<ThreadJob>("HostFramework.ThreadJob")
            .Property("finished", [](ThreadJob& j) { return j.finished(); })
            .Property("error", [](ThreadJob& j) { return j.error(); });
}

// A started script state whose waits run on a component of `host`.
class ScriptState {
public:
    explicit ScriptState(Engine::SceneObject* host) {
        ExposeThreadJob();
        Lua::SearchPaths::Clear();
        Lua::SearchPaths::AddPath(std::string(SHELL_SOURCE_DIR) + "/sample/package/Lua/Binding");
        waits = host->AddComponent<ScriptWaits>();
        state = std::make_unique<Lua::State>();
        state->BindClasses();
        state->SetWaitHost(waits);
        waits->state = state.get();
        state->Start();
    }
    ~ScriptState() {
        waits->state = nullptr;
        state.reset();
        Lua::SearchPaths::Clear();
    }
    Lua::Value Eval(const std::string& code) {
        auto v = state->DoString(code, "=test");
        return v.empty() ? Lua::Value() : v[0];
    }
    template <class T>
    void Set(const char* name, const T& value) {
        state->SetGlobal(name, value);
    }

    ScriptWaits* waits = nullptr;
    std::unique_ptr<Lua::State> state;
};

}  // namespace TestSupport
