#pragma once
// Forwards the clicks of the button on its object to a script callback.
#include "engine/core/Component.h"
#include "lua/Ref.h"

namespace Engine::UI {
class Button;
}

namespace HostFramework {

class LuaButtonAssist : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.LuaButtonAssist")
public:
    Lua::Function OnClick;

    void Awake() override;
    void OnDestroy() override;

private:
    void OnClickHandler();
    Engine::Ref<Engine::UI::Button> button;
    int listener_ = -1;
};

}  // namespace HostFramework
