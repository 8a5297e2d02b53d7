#include "ui/input/LifecycleListener.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"
#include "ui/input/ComponentAccess.h"

namespace HostFramework {

namespace {
void CallIfSet(const Lua::Function& f) {
    if (f) f.Call();
}
}  // namespace

LifecycleListener* LifecycleListener::Get(Engine::SceneObject* obj) { return GetOrAdd<LifecycleListener>(obj); }
void LifecycleListener::Awake() { CallIfSet(onAwake); }
void LifecycleListener::OnEnable() { CallIfSet(onEnable); }
void LifecycleListener::Start() { CallIfSet(onStart); }
void LifecycleListener::OnDisable() { CallIfSet(onDisable); }
void LifecycleListener::OnDestroy() { CallIfSet(onDestroy); }
void LifecycleListener::OnBecameVisible() { CallIfSet(onBecameVisible); }
void LifecycleListener::OnBecameInvisible() { CallIfSet(onBecameInvisible); }
void LifecycleListener::OnTriggerEnter(Engine::Collider* other) {
    if (onTriggerEnter) onTriggerEnter.Call(other);
}
void LifecycleListener::OnTriggerExit(Engine::Collider* other) {
    if (onTriggerExit) onTriggerExit.Call(other);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<LifecycleListener>("HostFramework.LifecycleListener");
    return true;
}();

Lua::Registration reg([] {
    using L = LifecycleListener;
    Lua::Class<L>("HostFramework.LifecycleListener")
        .Base<Engine::Component>()
        .Static("Get", &L::Get)
        .Property("onAwake", &L::onAwake)
        .Property("onEnable", &L::onEnable)
        .Property("onStart", &L::onStart)
        .Property("onBecameInvisible", &L::onBecameInvisible)
        .Property("onBecameVisible", &L::onBecameVisible)
        .Property("onTriggerEnter", &L::onTriggerEnter)
        .Property("onTriggerExit", &L::onTriggerExit)
        .Property("onDisable", &L::onDisable)
        .Property("onDestroy", &L::onDestroy);
});
}  // namespace

}  // namespace HostFramework
