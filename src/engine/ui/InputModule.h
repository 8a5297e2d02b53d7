#pragma once
// Turns injected pointers into events: down, up, click, enter, exit, drag (after a threshold) and
// drop, the wheel, and the keys. Keeps the current touches, the mouse position and the selected
// object, which gets an update event every frame and the navigation keys: the arrows move (again
// and again while held), Return or KeypadEnter submit, Escape cancels. One per runtime.
#include <glm/vec2.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/EventData.h"

namespace Engine::UI {

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};
};

class InputModule {
public:
    static constexpr int kMousePointer = -1;
    static InputModule& Current();

    float dragThreshold = 10.f;  // screen pixels a press moves before it becomes a drag

    void PointerDown(int pointerId, glm::vec2 position);
    void PointerMove(int pointerId, glm::vec2 position);
    void PointerUp(int pointerId, glm::vec2 position);
    // The wheel over a screen position; the delta's y is the vertical scroll.
    void Scroll(glm::vec2 position, glm::vec2 delta);
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);

    bool GetKey(std::string_view key) const;
    // Fingers (pointer ids from 0) currently down, in the order they went down.
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return int(touches_.size()); }
    glm::vec2 mousePosition() const { return mousePosition_; }
    // The pointer record of an id (made on first use); shared so scripts may keep it.
    const std::shared_ptr<PointerEventData>& Pointer(int pointerId);

    SceneObject* currentSelectedGameObject() const { return selected_.get(); }
    // Deselects the old object and selects the new one (null: none). A change asked for by a handler
    // of a change still running is refused with an error, as it would never settle.
    void SetSelectedGameObject(SceneObject* obj, BaseEventData* data = nullptr);
    // The frame's work: the update event to the selected object, and the repeats of a held arrow.
    void Process();

private:
    void Navigate(std::string_view key);
    void SendMove(int move);
    BaseEventData& FreshBase();
    void UpdateEnter(PointerEventData& e, SceneObject* target);
    void Hover(PointerEventData& e);

    std::map<int, std::shared_ptr<PointerEventData>> pointers_;
    std::vector<Touch> touches_;
    std::set<std::string, std::less<>> keys_;
    glm::vec2 mousePosition_{0.f};
    std::vector<SceneObject*> oldChain_, newChain_;  // reused by the enter/exit walk
    Ref<SceneObject> selected_;
    bool selecting_ = false;
    BaseEventData baseEvent_;  // reused by the selection, update, submit and cancel events
    AxisEventData axisEvent_;
    int heldMove_ = -1;  // the arrow that moved last while it is held
    double nextMove_ = 0;
};

}  // namespace Engine::UI
