#include "ui/input/PressReleaseButton.h"

#include "engine/core/Types.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"

namespace HostFramework {

using namespace Engine::UI;

void PressReleaseButton::OnPointerDown(PointerEventData& e) {
    Button::OnPointerDown(e);
    if (onPointerDown) onPointerDown.Call();
}
void PressReleaseButton::OnPointerUp(PointerEventData& e) {
    Button::OnPointerUp(e);
    if (onPointerUp) onPointerUp.Call();
}

namespace {
const bool registered = [] {
    Engine::UI::SelectableFields(Engine::Types::Register<PressReleaseButton>("HostFramework.PressReleaseButton"));
    return true;
}();

Lua::Registration reg([] {
    using P = PressReleaseButton;
    Lua::Class<P>("HostFramework.PressReleaseButton")
        .Base<Engine::Component>()
        .Method("OnPointerDown", [](P& b, PointerEventData& e) { b.OnPointerDown(e); })
        .Method("OnPointerUp", [](P& b, PointerEventData& e) { b.OnPointerUp(e); })
        .Property("onPointerDown", &P::onPointerDown)
        .Property("onPointerUp", &P::onPointerUp);
});
}  // namespace

}  // namespace HostFramework
