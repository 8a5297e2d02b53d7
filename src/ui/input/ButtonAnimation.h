#pragma once
// Forwards pointer down and up, and nothing else, to the scripts' delegates.
#include "engine/core/Component.h"
#include "engine/ui/EventHandler.h"
#include "lua/Ref.h"

namespace HostFramework {

class ButtonAnimation : public Engine::Component, public Engine::UI::EventHandler {
    ENGINE_TYPE_NAME("HostFramework.ButtonAnimation")
public:
    Lua::Function onDown;
    Lua::Function onUp;
    static ButtonAnimation* Get(Engine::SceneObject* obj);
    void OnPointerDown(Engine::UI::PointerEventData& e);
    void OnPointerUp(Engine::UI::PointerEventData& e);
    bool HandlesEvent(Engine::UI::EventKind kind) const override;
    void OnEvent(Engine::UI::EventKind kind, Engine::UI::BaseEventData& data) override;
};

}  // namespace HostFramework
