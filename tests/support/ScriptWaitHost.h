#pragma once
// A real script state for the script-facing tests of the network and update classes: the binding
// layer's prelude on the search patterns and a component that hosts the scripts' waits (frames and
// host handles) as the script host does, so a script coroutine can wait on a request or a routine.
#include <algorithm>
#include <memory>
#include <string>

#include "app/ThreadJob.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/SceneObject.h"
#include "lua/Lua.h"

namespace TestSupport {

// The job handle as the scripts see it; registered here only when nothing else did.
inline void ExposeThreadJob() {
    using HostFramework::ThreadJob;
    if (!Lua::ClassOf<ThreadJob>().registered)
        Lua::Class<ThreadJob>("HostFramework.ThreadJob")
            .Property("finished", [](ThreadJob& j) { return j.finished(); })
            .Property("error", [](ThreadJob& j) { return j.error(); });
}

class ScriptWaitHost : public Engine::Component, public Lua::WaitHost {
    ENGINE_TYPE_NAME("Test.ScriptWaitHost")
public:
    Lua::State* state = nullptr;
    void BeginWait(Kind kind, double amount, const Lua::HostObject& handle, Lua::Ref co) override {
        StartRoutine(Wait(kind, amount, handle, std::move(co)));
    }

private:
    Engine::Routine<> Wait(Kind kind, double amount, Lua::HostObject handle, Lua::Ref co) {
        // Never resume the coroutine from inside the call that made it wait.
        co_await Engine::NextFrame();
        if (kind == Handle) {
            co_await Engine::Until([&handle] {
                Engine::Waitable* w = handle.Dead() || !handle.cls->toWaitable ? nullptr : handle.cls->toWaitable(handle.ptr);
                return !w || w->IsDone();
            });
        } else {
            for (int i = 1; i < std::max(1, int(amount)); ++i) co_await Engine::NextFrame();
        }
        if (state) state->Resume(co);
    }
};

// A started script state whose waits run on a component of `host`.
class ScriptState {
public:
    explicit ScriptState(Engine::SceneObject* host) {
        ExposeThreadJob();
        Lua::SearchPaths::Clear();
        Lua::SearchPaths::AddPath(std::string(SHELL_SOURCE_DIR) + "/sample/package/Lua/Binding");
        waits = host->AddComponent<ScriptWaitHost>();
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

    ScriptWaitHost* waits = nullptr;
    std::unique_ptr<Lua::State> state;
};

}  // namespace TestSupport
