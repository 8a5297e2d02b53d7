#pragma once
// Conversions between screen pixels and rect transforms.
#include <glm/vec2.hpp>

namespace Engine {
class Camera;
}

namespace Engine::UI {

class RectTransform;

class RectTransformUtility {
public:
    // The screen point (pixels, origin bottom left) as a point of the rectangle's own space (origin at
    // its pivot, in canvas units). `camera` is the canvas's camera, or nothing for an overlay canvas;
    // a camera's canvas covers that camera's whole view, which is the whole screen here. False, with
    // `local` untouched, when the point cannot be placed (not finite).
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint, const Camera* camera,
                                                   glm::vec2& local);
};

}  // namespace Engine::UI
