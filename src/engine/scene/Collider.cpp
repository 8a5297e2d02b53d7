#include "engine/scene/Collider.h"

#include "engine/core/Guard.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"

namespace Engine {

namespace {
template <class Fn>
void Each(SceneObject* obj, Fn fn) {
    for (size_t i = 0; obj && !obj->IsDestroyed() && i < obj->components().size(); ++i) {
        Component* c = obj->components()[i].get();
        if (c->IsDestroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<PhysicsCallbacks*>(c)) Guard([&] { fn(*h); });
    }
}

const bool registered = [] {
    Types::Register<Collider>("Engine.Collider").Field("isTrigger", &Collider::isTrigger);
    return true;
}();
}  // namespace

void FireTriggerEnter(SceneObject* obj, Collider* other) { Each(obj, [&](PhysicsCallbacks& h) { h.OnTriggerEnter(other); }); }
void FireTriggerExit(SceneObject* obj, Collider* other) { Each(obj, [&](PhysicsCallbacks& h) { h.OnTriggerExit(other); }); }
void FireBecameVisible(SceneObject* obj) { Each(obj, [](PhysicsCallbacks& h) { h.OnBecameVisible(); }); }
void FireBecameInvisible(SceneObject* obj) { Each(obj, [](PhysicsCallbacks& h) { h.OnBecameInvisible(); }); }

}  // namespace Engine
