#include "app/LuaButtonAssist.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/Button.h"
#include "lua/Class.h"

namespace HostFramework {

void LinkLuaButtonAssist() {}

void LuaButtonAssist::Awake() {
    auto* b = gameObject() ? gameObject()->GetComponent<Engine::UI::Button>() : nullptr;
    if (!b) return;
    button = Engine::Ref<Engine::UI::Button>(b);
    // The listener captures this, so it must be removed before the component goes away.
    listener_ = b->onClick.AddListener([this] { OnClickHandler(); });
}

void LuaButtonAssist::OnDestroy() {
    if (auto* b = button.get(); b && listener_ >= 0) b->onClick.RemoveListener(listener_);
    listener_ = -1;
    OnClick.Reset();
}

void LuaButtonAssist::OnClickHandler() {
    // Tested at each click, so scripts may set the callback after Awake or clear it.
    if (OnClick) OnClick.Call();
}

static Lua::Registration reg([] {
    Lua::Class<LuaButtonAssist>("HostFramework.LuaButtonAssist")
        .Base<Engine::Component>()
        .Property("OnClick", &LuaButtonAssist::OnClick);
    Engine::Types::Register<LuaButtonAssist>("HostFramework.LuaButtonAssist");
});

}  // namespace HostFramework
