#pragma once
// What a subtree shares: its alpha, whether the selectables below it can be used, and whether
// raycasts may hit anything below it.
#include "engine/core/Component.h"
#include "engine/core/Describable.h"

namespace Engine::UI {

class CanvasGroup : public Component, public Describable {
    ENGINE_TYPE_NAME("Engine.UI.CanvasGroup")
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    void Describe(nlohmann::ordered_json& out) const override;
};

}  // namespace Engine::UI
