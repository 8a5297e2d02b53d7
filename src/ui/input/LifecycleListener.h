#pragma once
// Forwards the object's lifecycle, visibility and trigger hooks to the scripts' delegates.
#include "engine/core/Component.h"
#include "engine/scene/Collider.h"
#include "lua/Ref.h"

namespace HostFramework {

class LifecycleListener : public Engine::Component, public Engine::PhysicsCallbacks {
    ENGINE_TYPE_NAME("HostFramework.LifecycleListener")
public:
    Lua::Function onAwake;
    Lua::Function onEnable;
    Lua::Function onStart;
    Lua::Function onBecameInvisible;
    Lua::Function onBecameVisible;
    Lua::Function onTriggerEnter;
    Lua::Function onTriggerExit;
    Lua::Function onDisable;
    Lua::Function onDestroy;

    static LifecycleListener* Get(Engine::SceneObject* obj);
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
};

}  // namespace HostFramework
