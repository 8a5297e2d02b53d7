#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

namespace {
// The size in canvas units that the rectangle's root canvas spreads over the screen.
glm::vec2 CanvasSize(const RectTransform& rect) {
    // The climb ends at the topmost object of an unbroken chain of rect transforms, so nested
    // canvases do not set the scale.
    const SceneObject* top = rect.gameObject();
    while (top && top->parent() && top->parent()->GetComponent<RectTransform>()) top = top->parent();
    const Canvas* canvas = top ? top->GetComponent<Canvas>() : nullptr;
    return canvas ? canvas->referenceSize : glm::vec2(1280.f, 720.f);
}
}  // namespace

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                                              const Camera* /*camera*/, glm::vec2& local) {
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return false;
    const auto& app = GetApp();
    // Guards the division below, before a window size is known.
    if (app.screenWidth <= 0 || app.screenHeight <= 0) return false;
    // On a screen 2560 wide with a canvas of 1280, pixel 1000 becomes 500.
    const glm::vec2 canvasPoint = screenPoint * CanvasSize(rect) / glm::vec2(float(app.screenWidth), float(app.screenHeight));
    const Rect r = rect.ScreenRect();
    local = canvasPoint - (r.min + r.size() * rect.pivot);
    return true;
}

}  // namespace Engine::UI
