#pragma once
// Clicks when the pointer is released over it or the key of the selection submits it.
#include "engine/ui/EventHandler.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

class Button : public Selectable {
    ENGINE_TYPE_NAME("Engine.UI.Button")
public:
    UIEvent<> onClick;
    // A click as the pointer would make it: only when the button can be used.
    bool Press();

    bool HandlesEvent(EventKind kind) const override;
    void OnEvent(EventKind kind, BaseEventData& data) override;
};

}  // namespace Engine::UI
