#include "engine/ui/EventHandler.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace Engine::UI {

namespace {
EventHandler* HandlerAt(SceneObject* obj, size_t i, EventKind kind) {
    Component* c = obj->components()[i].get();
    if (c->IsDestroyed() || !c->isActiveAndEnabled()) return nullptr;
    auto* h = dynamic_cast<EventHandler*>(c);
    return h && h->HandlesEvent(kind) ? h : nullptr;
}
}  // namespace

bool ExecuteEvents::Execute(SceneObject* obj, EventKind kind, BaseEventData& data) {
    if (!obj || obj->IsDestroyed() || !obj->activeInHierarchy()) return false;
    bool found = false;
    // By index: a handler may add components to its own object.
    for (size_t i = 0; i < obj->components().size(); ++i) {
        if (auto* h = HandlerAt(obj, i, kind)) {
            found = true;
            h->OnEvent(kind, data);
            // The handler just run may have destroyed its object; the rest are skipped, yet the
            // event still counts as found.
            if (obj->IsDestroyed()) break;
        }
    }
    return found;
}

SceneObject* ExecuteEvents::GetHandler(SceneObject* obj, EventKind kind) {
    for (; obj; obj = obj->parent()) {
        // Skips only this object; the search goes on with its parent.
        if (obj->IsDestroyed() || !obj->activeInHierarchy()) continue;
        for (size_t i = 0; i < obj->components().size(); ++i)
            if (HandlerAt(obj, i, kind)) return obj;
    }
    return nullptr;
}

SceneObject* ExecuteEvents::ExecuteHierarchy(SceneObject* obj, EventKind kind, BaseEventData& data) {
    SceneObject* target = GetHandler(obj, kind);
    if (target) Execute(target, kind, data);
    return target;
}

}  // namespace Engine::UI
