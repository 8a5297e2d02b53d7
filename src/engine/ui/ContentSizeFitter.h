#pragma once
// Sizes its object's rectangle to the object's minimum or preferred size, per axis.
#include "engine/core/Component.h"
#include "engine/core/Describable.h"

namespace Engine::UI {

class ContentSizeFitter : public Component, public Describable {
    ENGINE_TYPE_NAME("Engine.UI.ContentSizeFitter")
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    // Applies the modes to the rectangle (the layout step of the canvas update).
    void SetLayout();
    void Describe(nlohmann::ordered_json& out) const override;
};

}  // namespace Engine::UI
