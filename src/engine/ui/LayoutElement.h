#pragma once
// Sizes an object asks of layout, overriding what its graphics would give (a value below 0: none).
#include "engine/core/Component.h"
#include "engine/core/Describable.h"

namespace Engine::UI {

class LayoutElement : public Component, public Describable {
    ENGINE_TYPE_NAME("Engine.UI.LayoutElement")
public:
    bool ignoreLayout = false;
    float minWidth = -1.f, minHeight = -1.f;
    float preferredWidth = -1.f, preferredHeight = -1.f;
    float flexibleWidth = -1.f, flexibleHeight = -1.f;

    void Describe(nlohmann::ordered_json& out) const override;
};

}  // namespace Engine::UI
