#pragma once
// Components that take events of some kinds, and how events reach them: on one object only, or
// bubbling to the nearest parent that takes the kind.
#include "engine/ui/EventData.h"

namespace Engine {
class SceneObject;
}

namespace Engine::UI {

class EventHandler {
public:
    virtual ~EventHandler() = default;
    virtual bool HandlesEvent(EventKind kind) const = 0;
    virtual void OnEvent(EventKind kind, BaseEventData& data) = 0;
};

struct ExecuteEvents {
    // Runs the handlers of `kind` on this object itself (active and enabled ones, in component
    // order); whether one was found.
    static bool Execute(SceneObject* obj, EventKind kind, BaseEventData& data);
    // The object itself or its nearest parent with a handler of `kind`; null when none.
    static SceneObject* GetHandler(SceneObject* obj, EventKind kind);
    // Runs the handlers of the nearest object upward that has one; that object, or null.
    static SceneObject* ExecuteHierarchy(SceneObject* obj, EventKind kind, BaseEventData& data);
};

}  // namespace Engine::UI
