#pragma once
// The root of a drawn UI tree: a root canvas (one with no canvas above it) runs the canvas update of
// its tree once a frame.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace Engine::UI {

class Canvas : public Component {
    ENGINE_TYPE_NAME("Engine.UI.Canvas")
public:
    int sortingOrder = 0;
    glm::vec2 referenceSize{1280.f, 720.f};  // the screen the root canvas covers
    // A root canvas runs the canvas update of its tree once a frame.
    void LateUpdate() override;
};

}  // namespace Engine::UI
