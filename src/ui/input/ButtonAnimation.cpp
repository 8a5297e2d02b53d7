#include "ui/input/ButtonAnimation.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"
#include "ui/input/ComponentAccess.h"

namespace HostFramework {

using namespace Engine::UI;

ButtonAnimation* ButtonAnimation::Get(Engine::SceneObject* obj) { return GetOrAdd<ButtonAnimation>(obj); }

void ButtonAnimation::OnPointerDown(PointerEventData& e) {
    if (onDown) onDown.Call(&e);
}
void ButtonAnimation::OnPointerUp(PointerEventData& e) {
    if (onUp) onUp.Call(&e);
}
bool ButtonAnimation::HandlesEvent(EventKind kind) const { return kind == EventKind::PointerDown || kind == EventKind::PointerUp; }
void ButtonAnimation::OnEvent(EventKind kind, BaseEventData& data) {
    auto* p = dynamic_cast<PointerEventData*>(&data);
    if (!p) return;
    if (kind == EventKind::PointerDown) OnPointerDown(*p);
    if (kind == EventKind::PointerUp) OnPointerUp(*p);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<ButtonAnimation>("HostFramework.ButtonAnimation");
    return true;
}();

Lua::Registration reg([] {
    using B = ButtonAnimation;
    Lua::Class<B>("HostFramework.ButtonAnimation")
        .Base<Engine::Component>()
        .Static("Get", &B::Get)
        .Static("AddDown", &SetFunction<B, &B::onDown>)
        .Static("AddUp", &SetFunction<B, &B::onUp>)
        .Method("OnPointerDown", [](B& b, PointerEventData& e) { b.OnPointerDown(e); })
        .Method("OnPointerUp", [](B& b, PointerEventData& e) { b.OnPointerUp(e); })
        .Property("onDown", &B::onDown)
        .Property("onUp", &B::onUp);
});
}  // namespace

}  // namespace HostFramework
