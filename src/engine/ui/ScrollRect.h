#pragma once
// A scroll rectangle: the pointer drags a content rectangle inside a viewport along the enabled axes;
// released, the content keeps its speed (inertia, slowing by the deceleration rate per second) and
// springs back inside its limits (elasticity: the time the spring takes, roughly). The content is
// anchored at the viewport's top-left corner: its anchored x runs from 0 down to -(width - view
// width), its anchored y from 0 up to (height - view height). Normalized positions are 0 at the
// left and bottom, 1 at the right and top.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Types.h"
#include "engine/ui/EventHandler.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

class PointerEventData;

class ScrollRect : public Component, public EventHandler {
    ENGINE_TYPE_NAME("Engine.UI.ScrollRect")
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: the scroll rectangle's own
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.f;
    glm::vec2 velocity{0.f};

    RectTransform* viewRect() const;
    glm::vec2 viewSize() const;
    glm::vec2 normalizedPosition() const;
    virtual void SetNormalizedPosition(glm::vec2 value);
    bool dragging() const { return dragging_; }
    void StopMovement() { velocity = glm::vec2(0.f); }

    bool HandlesEvent(EventKind kind) const override;
    void OnEvent(EventKind kind, BaseEventData& data) override;
    virtual void OnInitializePotentialDrag(PointerEventData& e);
    virtual void OnBeginDrag(PointerEventData& e);
    virtual void OnDrag(PointerEventData& e);
    virtual void OnEndDrag(PointerEventData& e);
    virtual void OnScroll(PointerEventData& e);

    // The end-of-frame step: movement, then the change notification.
    void LateUpdate() override;

protected:
    // How far the content is outside its limits: add it to the position to be inside.
    glm::vec2 CalculateOffset(glm::vec2 delta) const;
    // Moves the content (only the enabled axes change).
    void SetContentAnchoredPosition(glm::vec2 position);
    // Inertia, elasticity and velocity for one frame of `dt` seconds; then, when the view or the content
    // moved or changed size since the last call, OnValueChanged with the normalized position.
    void UpdateMovement(float dt);
    virtual void OnContentMoved() {}
    virtual void OnValueChanged(glm::vec2 /*normalized*/) {}
    // The size the content spans (the whole list for a list whose cells come and go).
    virtual glm::vec2 ContentSize() const;

private:
    bool dragging_ = false;
    glm::vec2 pointerStart_{0.f};
    glm::vec2 contentStart_{0.f};
    glm::vec2 prevPosition_{0.f};
    glm::vec2 prevContentSize_{0.f};
    glm::vec2 prevViewSize_{0.f};
    bool havePrev_ = false;
};

// The template fields every scroll rect takes.
template <class T>
Types::Builder<T>& ScrollRectFields(Types::Builder<T>& b) {
    return b.Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("inertia", &ScrollRect::inertia)
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("decelerationRate", &ScrollRect::decelerationRate);
}
template <class T>
Types::Builder<T>& ScrollRectFields(Types::Builder<T>&& b) {
    return ScrollRectFields(b);
}

}  // namespace Engine::UI
