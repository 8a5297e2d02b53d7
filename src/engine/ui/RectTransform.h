#pragma once
// The rectangle of a user-interface object relative to its parent: anchors, pivot, size and
// anchored position.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"

namespace Engine::UI {

struct Rect {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    glm::vec2 size() const { return max - min; }
};

class RectTransform : public Component {
    ENGINE_TYPE_NAME("Engine.UI.RectTransform")
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 sizeDelta{100.f};
    glm::vec2 anchoredPosition{0.f};

    glm::vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    glm::vec2 offsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.f) - pivot); }
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);
    // Stretches over the parent: anchors (0,0)-(1,1), both offsets zero.
    void StretchToParent();

    // The rectangle in its own space (origin at the pivot), sized within the parent's rectangle.
    Rect rect() const;
    // Sets the size along the anchors so that rect() gets that size.
    void SetSize(glm::vec2 size);

    // The rectangle in screen space, from the root canvas down.
    Rect ScreenRect() const;
};

// The rectangle component of an object, made when missing.
RectTransform* RectOf(SceneObject* obj);

}  // namespace Engine::UI
