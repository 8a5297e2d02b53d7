#pragma once
// What an event handler is told: the base data of every event, the pointer data of pointer, drag
// and scroll events, and the axis data of move events. The input module owns one pointer record per pointer id.
#include <glm/vec2.hpp>

#include "engine/core/Object.h"

namespace Engine {
class SceneObject;
}

namespace Engine::UI {

class BaseEventData {
public:
    virtual ~BaseEventData() = default;
    bool used = false;
};

class PointerEventData : public BaseEventData {
public:
    int pointerId = -1;  // -1 the mouse, from 0 the fingers
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f};
    glm::vec2 pressPosition{0.f};
    glm::vec2 scrollDelta{0.f};
    Ref<SceneObject> pointerEnter;        // the object the pointer is over
    Ref<SceneObject> pointerPress;        // the object that took the press
    Ref<SceneObject> pointerDrag;         // the object that takes the drag
    Ref<SceneObject> pointerCurrentRaycast;  // the topmost hit at the last update
    bool eligibleForClick = false;
    bool dragging = false;
    int clickCount = 0;
};

enum class MoveDirection { Left, Up, Right, Down, None };

// A navigation move: the direction a key asked for, and the same as a vector.
class AxisEventData : public BaseEventData {
public:
    MoveDirection moveDir = MoveDirection::None;
    glm::vec2 moveVector{0.f};
};

// The kinds of events a handler may take.
enum class EventKind {
    PointerDown,
    PointerUp,
    PointerClick,
    PointerEnter,
    PointerExit,
    BeginDrag,
    Drag,
    EndDrag,
    Scroll,
    Select,
    UpdateSelected,
    Drop,
    Deselect,
    Move,
    InitializePotentialDrag,
    Submit,
    Cancel,
};
inline constexpr int kEventKindCount = int(EventKind::Cancel) + 1;

}  // namespace Engine::UI
