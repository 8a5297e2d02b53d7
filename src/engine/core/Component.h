#pragma once
// A behaviour attached to a scene object. The hooks run in the engine's frame order; within one
// phase, components run in the order they were created.
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class SceneObject;

class Component : public Object {
    ENGINE_TYPE_NAME("Engine.Component")
public:
    Component();
    ~Component() override;

    SceneObject* gameObject() const { return owner_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Lifecycle hooks; all empty by default.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // A message sent to this component's object by name (Engine::SendMessage). Returns whether this
    // component has a method of that name.
    virtual bool ReceiveMessage(std::string_view /*method*/, const std::string& /*text*/) { return false; }

    // Starts a routine hosted by this component; it runs to its first wait before this returns.
    template <class T>
    RoutineHandle StartRoutine(Routine<T> routine) {
        auto h = routine.release();
        if (!h) return {};
        return StartRoutineHandle(h, &h.promise());
    }
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();

    // Engine bookkeeping.
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

protected:
    void DestroyObject() override;

private:
    friend class SceneObject;
    friend class Runtime;
    RoutineHandle StartRoutineHandle(std::coroutine_handle<> h, detail::PromiseBase* promise);

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool destroyQueued_ = false;
};

}  // namespace Engine
