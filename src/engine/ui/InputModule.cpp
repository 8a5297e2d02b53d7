#include "engine/ui/InputModule.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/EventHandler.h"
#include "engine/ui/EventSystem.h"

namespace Engine::UI {

namespace {
// Handler errors are logged at the handler, so one bad handler does not stop the pointer's walk.
void Send(SceneObject* obj, EventKind kind, BaseEventData& e) {
    Guard([&] { ExecuteEvents::Execute(obj, kind, e); });
}
// Returns the object that handles the kind, even if its handler failed, or null if there is none;
// PointerDown uses this to decide who owns the press.
SceneObject* SendUpward(SceneObject* obj, EventKind kind, BaseEventData& e) {
    SceneObject* target = ExecuteEvents::GetHandler(obj, kind);
    if (target) Send(target, kind, e);
    return target;
}
// Lists the object itself first and its root last; null gives an empty list.
void Chain(SceneObject* o, std::vector<SceneObject*>& out) {
    out.clear();
    for (; o; o = o->parent()) out.push_back(o);
}
bool Contains(const std::vector<SceneObject*>& v, SceneObject* o) { return std::find(v.begin(), v.end(), o) != v.end(); }
}  // namespace

InputModule& InputModule::Current() {
    static std::unique_ptr<InputModule> module;
    static uint64_t generation = 0;
    const uint64_t now = Runtime::Exists() ? Runtime::Current().generation() : 0;
    // A new runtime generation gets a fresh module, which drops the pointers, keys and selection
    // of the old one. The frame pump is added once per module and looks it up through Current, so
    // it holds no pointer to a replaced module.
    if (!module || generation != now) {
        module = std::make_unique<InputModule>();
        generation = now;
        if (Runtime::Exists()) Runtime::Current().AddFramePump([] { Current().Process(); });
    }
    return *module;
}

const std::shared_ptr<PointerEventData>& InputModule::Pointer(int pointerId) {
    auto& p = pointers_[pointerId];
    if (!p) {
        p = std::make_shared<PointerEventData>();
        p->pointerId = pointerId;
    }
    return p;
}

// Moving from child A to child B of one panel sends exit to A and enter to B; the panel is in both
// chains and hears nothing. A null target exits the whole old chain.
void InputModule::UpdateEnter(PointerEventData& e, SceneObject* target) {
    SceneObject* old = e.pointerEnter.get();
    if (old == target) return;
    // Exit the objects left behind, innermost first; enter the new ones, innermost first, up to the
    // first object the two chains share.
    Chain(old, oldChain_);
    Chain(target, newChain_);
    // Set before the events go out, so exit handlers already see the new target in the record.
    e.pointerEnter = target;
    for (SceneObject* o : oldChain_) {
        if (Contains(newChain_, o)) break;
        Send(o, EventKind::PointerExit, e);
    }
    for (SceneObject* o : newChain_) {
        if (Contains(oldChain_, o)) break;
        Send(o, EventKind::PointerEnter, e);
    }
}

void InputModule::Hover(PointerEventData& e) {
    auto hits = EventSystem::RaycastAll(e.position);
    SceneObject* top = hits.empty() ? nullptr : hits.front();
    e.pointerCurrentRaycast = top;
    UpdateEnter(e, top);
}

void InputModule::PointerDown(int pointerId, glm::vec2 position) {
    PointerEventData& e = *Pointer(pointerId);
    e.delta = position - e.position;
    e.position = position;
    e.pressPosition = position;
    e.used = false;
    e.eligibleForClick = true;
    e.dragging = false;
    if (pointerId == kMousePointer)
        mousePosition_ = position;
    else if (std::none_of(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == pointerId; }))
        touches_.push_back({pointerId, position});
    Hover(e);
    SceneObject* hit = e.pointerCurrentRaycast.get();
    // A press on what cannot take the selection clears it; a selectable pressed selects itself.
    if (ExecuteEvents::GetHandler(hit, EventKind::Select) != selected_.get()) SetSelectedGameObject(nullptr, &e);
    SceneObject* press = SendUpward(hit, EventKind::PointerDown, e);
    // Nothing takes the press: a click handler above the hit takes it instead.
    if (!press) press = ExecuteEvents::GetHandler(hit, EventKind::PointerClick);
    e.pointerPress = press;
    // The drag target is fixed at the press and stays the same wherever the pointer goes later.
    e.pointerDrag = ExecuteEvents::GetHandler(hit, EventKind::Drag);
    if (SceneObject* d = e.pointerDrag.get()) Send(d, EventKind::InitializePotentialDrag, e);
}

void InputModule::PointerMove(int pointerId, glm::vec2 position) {
    PointerEventData& e = *Pointer(pointerId);
    // Must come before the position is overwritten, or the delta would be zero.
    e.delta = position - e.position;
    e.position = position;
    if (pointerId == kMousePointer) mousePosition_ = position;
    for (Touch& t : touches_)
        if (t.fingerId == pointerId) t.position = position;
    Hover(e);
    SceneObject* drag = e.pointerDrag.get();
    if (!drag) return;
    // Measured from the press point, not the last position, so slow movement adds up. With a
    // threshold of 10, a press at (100, 100) becomes a drag at (106, 108), exactly 10 away.
    if (!e.dragging && glm::distance(position, e.pressPosition) >= dragThreshold) {
        Send(drag, EventKind::BeginDrag, e);
        e.dragging = true;
        // A drag that another object took ends the press there; one on the pressed object still clicks.
        if (SceneObject* press = e.pointerPress.get(); press && press != drag) {
            Send(press, EventKind::PointerUp, e);
            e.eligibleForClick = false;
            e.pointerPress = nullptr;
        }
    }
    // Read again because the handlers just run may have changed the record. The move that starts a
    // drag also sends its first Drag event.
    if (e.dragging && e.pointerDrag) Send(e.pointerDrag.get(), EventKind::Drag, e);
}

void InputModule::PointerUp(int pointerId, glm::vec2 position) {
    PointerEventData& e = *Pointer(pointerId);
    // A release at a new place is first played as a move, so hover, drag start and raycast are up
    // to date for the decisions below.
    if (e.position != position) PointerMove(pointerId, position);
    SceneObject* hit = e.pointerCurrentRaycast.get();
    if (SceneObject* press = e.pointerPress.get()) {
        Send(press, EventKind::PointerUp, e);
        // A click needs the release to lead to the same handler as the press; releasing over
        // another child of the pressed button still counts.
        if (e.eligibleForClick && ExecuteEvents::GetHandler(hit, EventKind::PointerClick) == press) {
            ++e.clickCount;
            Send(press, EventKind::PointerClick, e);
        }
    }
    if (e.dragging) {
        // Drop goes to what lies under the pointer and comes before EndDrag on the dragged object,
        // while the record still names the drag.
        SendUpward(hit, EventKind::Drop, e);
        if (SceneObject* d = e.pointerDrag.get()) Send(d, EventKind::EndDrag, e);
    }
    e.eligibleForClick = false;
    e.dragging = false;
    e.pointerPress = nullptr;
    e.pointerDrag = nullptr;
    if (pointerId != kMousePointer) {
        // A finger that lifts leaves whatever it was over.
        UpdateEnter(e, nullptr);
        std::erase_if(touches_, [&](const Touch& t) { return t.fingerId == pointerId; });
    }
}

void InputModule::Scroll(glm::vec2 position, glm::vec2 delta) {
    PointerEventData& e = *Pointer(kMousePointer);
    e.delta = position - e.position;
    e.position = position;
    mousePosition_ = position;
    e.scrollDelta = delta;
    Hover(e);
    SendUpward(e.pointerCurrentRaycast.get(), EventKind::Scroll, e);
    // The wheel amount holds only while this event is sent; later events on the mouse record must
    // not carry it.
    e.scrollDelta = glm::vec2(0.f);
}

void InputModule::KeyDown(const std::string& key) {
    // A key held down navigates on its press; only an arrow repeats (in Process).
    if (keys_.insert(key).second) Navigate(key);
}

// The record is shared between events, so the used mark of the last one has to be cleared.
BaseEventData& InputModule::FreshBase() {
    baseEvent_.used = false;
    return baseEvent_;
}

void InputModule::SetSelectedGameObject(SceneObject* obj, BaseEventData* data) {
    if (selecting_) {
        Log::Error(std::string("input: selecting ") + (obj ? obj->name() : "nothing") + " while the selection is changing is refused");
        return;
    }
    if (obj == selected_.get()) return;
    selecting_ = true;
    BaseEventData& d = data ? *data : FreshBase();
    Send(selected_.get(), EventKind::Deselect, d);
    // Changed between the two events: Deselect handlers still find the old object selected, Select
    // handlers the new one. Both get the same event data.
    selected_ = obj;
    Send(obj, EventKind::Select, d);
    selecting_ = false;
}

namespace {
struct Move {
    std::string_view key;
    MoveDirection dir;
    glm::vec2 vector;
};
// heldMove_ and SendMove use indexes into this table.
constexpr Move kMoves[] = {{"LeftArrow", MoveDirection::Left, {-1.f, 0.f}},
                           {"UpArrow", MoveDirection::Up, {0.f, 1.f}},
                           {"RightArrow", MoveDirection::Right, {1.f, 0.f}},
                           {"DownArrow", MoveDirection::Down, {0.f, -1.f}}};
// A held arrow moves again after a pause, then at a steady rate (unscaled seconds).
constexpr double kRepeatDelay = 0.5;
constexpr double kRepeatInterval = 0.1;
double Now() { return Runtime::Current().clock().unscaledTime; }
}  // namespace

void InputModule::SendMove(int move) {
    axisEvent_.used = false;
    axisEvent_.moveDir = kMoves[move].dir;
    axisEvent_.moveVector = kMoves[move].vector;
    Send(selected_.get(), EventKind::Move, axisEvent_);
}

void InputModule::Process() {
    SceneObject* s = selected_.get();
    if (!s) return;
    Send(s, EventKind::UpdateSelected, FreshBase());
    // The selection is checked again, since the update handler may have cleared it.
    if (heldMove_ >= 0 && selected_ && Now() > nextMove_) {
        // Counted from now, so a slow frame yields one move and no burst to catch up. An arrow
        // pressed at 2.0 s repeats on the first frame after 2.5 s, then at least 0.1 s apart.
        nextMove_ = Now() + kRepeatInterval;
        SendMove(heldMove_);
    }
}

void InputModule::Navigate(std::string_view key) {
    if (!selected_) return;
    for (int i = 0; i < int(std::size(kMoves)); ++i) {
        if (kMoves[i].key != key) continue;
        // The latest arrow replaces an earlier one that is still held.
        heldMove_ = i;
        nextMove_ = Now() + kRepeatDelay;
        SendMove(i);
        return;
    }
    if (key == "Return" || key == "KeypadEnter")
        Send(selected_.get(), EventKind::Submit, FreshBase());
    else if (key == "Escape")
        Send(selected_.get(), EventKind::Cancel, FreshBase());
}

void InputModule::KeyUp(const std::string& key) {
    if (auto it = keys_.find(key); it != keys_.end()) keys_.erase(it);
    // Releasing an arrow that was replaced does not stop the current one: hold Left, press Right,
    // let go of Left, and Right keeps repeating.
    if (heldMove_ >= 0 && kMoves[heldMove_].key == key) heldMove_ = -1;
}
bool InputModule::GetKey(std::string_view key) const { return keys_.find(key) != keys_.end(); }

}  // namespace Engine::UI
