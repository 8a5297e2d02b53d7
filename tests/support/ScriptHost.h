#pragma once
// What script-facing tests need around a real script state: the engine's base types as the
// scripts see them, a component that hosts the scripts' waits (frames and host handles) the way
// the script host does, and the prelude folder on the search patterns.
#include <algorithm>
#include <memory>
#include <string>

#include "app/Base.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "lua/Lua.h"

namespace TestSupport {

// The script host exposes these; registered here only when nothing else did.
inline void ExposeEngineBasics() {
    if (!Lua::ClassOf<Engine::Object>().registered)
        Lua::Class<Engine::Object>("Engine.Object").Property("name", [](Engine::Object& o) { return o.name(); });
    if (!Lua::ClassOf<Engine::Component>().registered)
        Lua::Class<Engine::Component>("Engine.Component").Base<Engine::Object>().Property("gameObject", [](Engine::Component& c) {
            return c.gameObject();
        });
    if (!Lua::ClassOf<Engine::SceneObject>().registered)
        Lua::Class<Engine::SceneObject>("Engine.SceneObject")
            .Base<Engine::Object>()
            .Property("childCount", [](Engine::SceneObject& s) { return s.childCount(); });
    if (!Lua::ClassOf<HostFramework::Base>().registered)
        Lua::Class<HostFramework::Base>("HostFramework.Base").Base<Engine::Component>();
    if (!Lua::ClassOf<HostFramework::Manager>().registered)
        Lua::Class<HostFramework::Manager>("HostFramework.Manager").Base<HostFramework::Base>();
}

class ScriptWaits : public Engine::Component, public Lua::WaitHost {
    ENGINE_TYPE_NAME("Test.ScriptWaits")
public:
    Lua::State* state = nullptr;
    void BeginWait(Kind kind, double amount, const Lua::HostObject& handle, Lua::Waiter co) override {
        StartRoutine(Wait(new Pending{kind, amount, handle, std::move(co)}));
    }

private:
    struct Pending {
        Kind kind;
        double amount;
        Lua::HostObject handle;
        Lua::Waiter co;
    };
    // Takes a plain pointer: the coroutine owns what it waits with from its first line, and no
    // parameter with a destructor is copied into the coroutine frame.
    Engine::Routine<> Wait(Pending* raw) {
        std::unique_ptr<Pending> p(raw);
        if (p->kind == Handle) {
            // The coroutine yields only after this call returns: never resume it from inside, even
            // when the handle is done already.
            co_await Engine::NextFrame();
            const Lua::HostObject* handle = &p->handle;
            co_await Engine::Until([handle] {
                Engine::Waitable* w =
                    handle->Dead() || !handle->cls->toWaitable ? nullptr : handle->cls->toWaitable(handle->ptr);
                return !w || w->IsDone();
            });
        } else {
            for (int i = 0; i < std::max(1, int(p->amount)); ++i) co_await Engine::NextFrame();
        }
        if (state) state->Resume(p->co);
    }
};

// A runtime with the manager object "GameManager" and a started script state.
class ScriptHost {
public:
    explicit ScriptHost(Engine::Runtime& rt) {
        ExposeEngineBasics();
        Lua::SearchPaths::Clear();
        Lua::SearchPaths::AddPath(std::string(SHELL_SOURCE_DIR) + "/sample/package/Lua/Binding");
        gameManager = Engine::SceneObject::Create("GameManager");
        waits = gameManager->AddComponent<ScriptWaits>();
        state = std::make_unique<Lua::State>();
        state->BindClasses();
        state->SetWaitHost(waits);
        waits->state = state.get();
        state->Start();
        (void)rt;
    }
    ~ScriptHost() {
        state.reset();
        Lua::SearchPaths::Clear();
    }
    Lua::Value Eval(const std::string& code) {
        auto v = state->DoString(code, "=test");
        return v.empty() ? Lua::Value() : v[0];
    }

    Engine::SceneObject* gameManager = nullptr;
    ScriptWaits* waits = nullptr;
    std::unique_ptr<Lua::State> state;
};

}  // namespace TestSupport
