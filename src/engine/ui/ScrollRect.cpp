#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/EventData.h"

namespace Engine::UI {

namespace {

// How far an over-stretched drag shows: less and less of each extra pixel.
float RubberDelta(float overStretching, float viewSize) {
    // A view without size would make the division below meaningless.
    if (viewSize <= 0) return 0;
    // A stretch of 100 in a view of 100 gives (1 - 1 / 1.55) * 100, about 35. The result
    // approaches the view size as the stretch grows and keeps the sign of the stretch.
    return (1.f - 1.f / (std::fabs(overStretching) * 0.55f / viewSize + 1.f)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}

// A critically damped spring towards `target` that takes about `smoothTime` seconds.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // Keeps omega finite when the smoothing time is 0.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * dt;
    // A rational approximation of exp(-x). It stays between 0 and 1 for any positive step, so a
    // long frame cannot make the spring blow up.
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Going from 10 towards 0, a result of -1 makes both sides false, so the value is put on the
    // target and stopped.
    if ((target - current > 0.f) == (out > target)) {  // no overshoot
        out = target;
        velocity = 0.f;
    }
    return out;
}

}  // namespace

RectTransform* ScrollRect::viewRect() const {
    if (auto* v = viewport.get()) return v;
    return gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
}

glm::vec2 ScrollRect::viewSize() const {
    auto* v = viewRect();
    return v ? v->rect().size() : glm::vec2(0.f);
}

glm::vec2 ScrollRect::ContentSize() const {
    auto* c = content.get();
    return c ? c->rect().size() : glm::vec2(0.f);
}

// Tests the place the content would have after `delta`. Content 300 wide in a view of 100 may have
// x from -200 to 0: x = 30 gives -30, and x = -250 gives 50. Content smaller than the view has a
// range of 0 and is held at the corner. Disabled axes give 0.
glm::vec2 ScrollRect::CalculateOffset(glm::vec2 delta) const {
    glm::vec2 offset(0.f);
    auto* c = content.get();
    if (!c || movementType == MovementType::Unrestricted) return offset;
    const glm::vec2 pos = c->anchoredPosition + delta;
    const glm::vec2 range = glm::max(ContentSize() - viewSize(), glm::vec2(0.f));
    if (horizontal) {
        if (pos.x > 0) offset.x = -pos.x;
        else if (pos.x < -range.x) offset.x = -range.x - pos.x;
    }
    if (vertical) {
        if (pos.y < 0) offset.y = -pos.y;
        else if (pos.y > range.y) offset.y = range.y - pos.y;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(glm::vec2 position) {
    auto* c = content.get();
    if (!c) return;
    if (!horizontal) position.x = c->anchoredPosition.x;
    if (!vertical) position.y = c->anchoredPosition.y;
    if (position == c->anchoredPosition) return;
    c->anchoredPosition = position;
    OnContentMoved();
}

// An axis with nothing to scroll reports 0 for x or 1 for y, which also avoids a division by zero.
// With a vertical range of 200, an anchored y of 50 gives 0.75. The result can leave 0..1 while
// the content is outside its limits.
glm::vec2 ScrollRect::normalizedPosition() const {
    auto* c = content.get();
    if (!c) return glm::vec2(0.f, 1.f);
    const glm::vec2 range = ContentSize() - viewSize();
    glm::vec2 n(0.f, 1.f);
    if (range.x > 0) n.x = -c->anchoredPosition.x / range.x;
    if (range.y > 0) n.y = 1.f - c->anchoredPosition.y / range.y;
    return n;
}

// The inverse of normalizedPosition: 0.75 over a vertical range of 200 gives an anchored y of 50.
// It neither clamps the value nor stops the velocity, so a glide under way goes on from the new
// place.
void ScrollRect::SetNormalizedPosition(glm::vec2 value) {
    const glm::vec2 range = glm::max(ContentSize() - viewSize(), glm::vec2(0.f));
    SetContentAnchoredPosition({-value.x * range.x, (1.f - value.y) * range.y});
}

bool ScrollRect::HandlesEvent(EventKind kind) const {
    return kind == EventKind::InitializePotentialDrag || kind == EventKind::BeginDrag || kind == EventKind::Drag ||
           kind == EventKind::EndDrag || kind == EventKind::Scroll;
}

void ScrollRect::OnEvent(EventKind kind, BaseEventData& data) {
    auto* e = dynamic_cast<PointerEventData*>(&data);
    if (!e) return;
    switch (kind) {
        case EventKind::InitializePotentialDrag: OnInitializePotentialDrag(*e); break;
        case EventKind::BeginDrag: OnBeginDrag(*e); break;
        case EventKind::Drag: OnDrag(*e); break;
        case EventKind::EndDrag: OnEndDrag(*e); break;
        case EventKind::Scroll: OnScroll(*e); break;
        default: break;
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity = glm::vec2(0.f); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    auto* c = content.get();
    if (!c) return;
    dragging_ = true;
    pointerStart_ = e.position;
    contentStart_ = c->anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    auto* c = content.get();
    if (!dragging_ || !c) return;
    // Measured from the start of the drag, not from the last event, so movement held back at a
    // limit does not add up to a lasting gap between pointer and content.
    glm::vec2 position = contentStart_ + (e.position - pointerStart_);
    const glm::vec2 offset = CalculateOffset(position - c->anchoredPosition);
    position += offset;
    // The offset has just put the content on its limit; the rubber part lets it out again. At x =
    // 100 in a view of 100 the offset is -100, and the content ends at about 35.
    if (movementType == MovementType::Elastic) {
        const glm::vec2 view = viewSize();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    auto* c = content.get();
    if (!c) return;
    glm::vec2 delta = e.scrollDelta;
    delta.y *= -1.f;  // the wheel turned up brings the top into view
    // With one axis enabled, the stronger wheel direction drives it, so a sideways wheel still
    // scrolls a vertical list.
    if (vertical && !horizontal && std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    if (horizontal && !vertical && std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    glm::vec2 position = c->anchoredPosition + delta * scrollSensitivity;
    // Elastic content may pass its limit here; UpdateMovement springs it back.
    if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->anchoredPosition);
    SetContentAnchoredPosition(position);
}

void ScrollRect::UpdateMovement(float dt) {
    auto* c = content.get();
    if (!c) return;
    const glm::vec2 offset = CalculateOffset(glm::vec2(0.f));
    if (!dragging_ && (offset != glm::vec2(0.f) || velocity != glm::vec2(0.f)) && dt > 0) {
        const glm::vec2 current = c->anchoredPosition;
        glm::vec2 position = current;
        const bool enabled[2] = {horizontal, vertical};
        for (int a = 0; a < 2; ++a) {
            if (!enabled[a]) {
                velocity[a] = 0;
                continue;
            }
            // Outside the limits the spring takes precedence over inertia and starts from the
            // speed the glide had. The last 0.01 is covered in one step, so the approach comes to
            // an end.
            if (movementType == MovementType::Elastic && offset[a] != 0) {
                float speed = velocity[a];
                position[a] = std::fabs(offset[a]) < 0.01f ? current[a] + offset[a]
                                                           : SmoothDamp(current[a], current[a] + offset[a], speed, elasticity, dt);
                velocity[a] = std::fabs(speed) < 1.f ? 0.f : speed;
            } else if (inertia) {
                // The power makes the slowing independent of the frame rate: at a rate of 0.135, a
                // speed of 1000 falls to 135 after one second, however many frames that took.
                // Decay alone would not reach 0, hence the cut below 1.
                velocity[a] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity[a]) < 1.f) velocity[a] = 0;
                position[a] += velocity[a] * dt;
            } else {
                velocity[a] = 0;
            }
        }
        // The offset is worked out again because the one above was taken before this frame's
        // glide.
        if (movementType == MovementType::Clamped) position += CalculateOffset(position - current);
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        // prevPosition_ still holds the last recorded place, so this must come before the update
        // below. Each frame takes dt * 10 of the difference, about a sixth at 60 frames per
        // second, which evens out jerky pointer movement.
        const glm::vec2 fresh = (c->anchoredPosition - prevPosition_) / dt;
        velocity += (fresh - velocity) * std::min(1.f, dt * 10.f);
    }
    const glm::vec2 size = ContentSize(), view = viewSize();
    if (!havePrev_ || c->anchoredPosition != prevPosition_ || size != prevContentSize_ || view != prevViewSize_) {
        // The first call only records. The position is stored after the callback, so a move made
        // inside OnValueChanged is not reported again in the next frame.
        if (havePrev_) OnValueChanged(normalizedPosition());
        prevPosition_ = c->anchoredPosition;
        prevContentSize_ = size;
        prevViewSize_ = view;
        havePrev_ = true;
    }
}

// Unscaled time keeps the content moving while game time is slowed or stopped.
void ScrollRect::LateUpdate() { UpdateMovement(float(Runtime::Current().clock().unscaledDeltaTime)); }

namespace {
const bool registered = [] {
    ScrollRectFields(Types::Register<ScrollRect>("Engine.UI.ScrollRect"));
    return true;
}();
}  // namespace

}  // namespace Engine::UI
