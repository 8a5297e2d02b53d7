#pragma once
// A button that also calls a delegate on press and on release; its click stays the button's.
#include "engine/ui/Button.h"
#include "lua/Ref.h"

namespace HostFramework {

class PressReleaseButton : public Engine::UI::Button {
    ENGINE_TYPE_NAME("HostFramework.PressReleaseButton")
public:
    Lua::Function onPointerDown;
    Lua::Function onPointerUp;
    void OnPointerDown(Engine::UI::PointerEventData& e) override;
    void OnPointerUp(Engine::UI::PointerEventData& e) override;
};

}  // namespace HostFramework
