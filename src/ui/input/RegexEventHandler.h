#pragma once
// Makes the spans of its link text that match `Reg` coloured links that call `clickHandler`.
#include <string>

#include "engine/core/Component.h"
#include "engine/util/Color.h"
#include "lua/Ref.h"

namespace HostFramework {

class LinkText;

class RegexEventHandler : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.RegexEventHandler")
public:
    Engine::Ref<LinkText> text;
    std::string Reg = "https?://(?:[!-~]+\\.)+[!-~]+";
    Engine::Color color{0.f, 0.f, 0.f, 0.f};
    Lua::Function clickHandler;

    void Start() override;
    void Refresh();

private:
    void Register();
};

}  // namespace HostFramework
