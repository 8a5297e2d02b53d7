#pragma once
// Colliders, and the trigger and visibility callbacks that physics and the cameras would send. The
// headless engine has neither; tests and tools fire the callbacks on an object directly.
#include "engine/core/Component.h"

namespace Engine {

class Collider : public Component {
    ENGINE_TYPE_NAME("Engine.Collider")
public:
    bool isTrigger = false;
};

// Components that take the callbacks derive from this as well.
class PhysicsCallbacks {
public:
    virtual ~PhysicsCallbacks() = default;
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
};

// Each runs the callback on the enabled components of the object, in component order.
void FireTriggerEnter(SceneObject* obj, Collider* other);
void FireTriggerExit(SceneObject* obj, Collider* other);
void FireBecameVisible(SceneObject* obj);
void FireBecameInvisible(SceneObject* obj);

}  // namespace Engine
