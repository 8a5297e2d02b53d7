#pragma once
// Forwards the pointer, drag, scroll and selection events of its object to script functions, and
// adds long press, click suppression after a drag, pass-through clicks, two-finger pinch, wheel
// zoom and click events fired from animation clips.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <string>

#include "engine/ui/EventTrigger.h"
#include "lua/Ref.h"

namespace HostFramework {

class EventListener : public Engine::UI::EventTrigger {
    ENGINE_TYPE_NAME("HostFramework.EventListener")
public:
    using PointerEventData = Engine::UI::PointerEventData;
    using BaseEventData = Engine::UI::BaseEventData;

    Lua::Function onClick;
    Lua::Function onDown;
    Lua::Function onEnter;
    Lua::Function onExit;
    Lua::Function onUp;
    Lua::Function onSelect;
    Lua::Function onUpdateSelect;
    Lua::Function onClickOnly;
    Lua::Function onLongPress;
    Lua::Function onPassClick;
    Lua::Function onAnimatorEventClick;
    float durationThreshold = 1.0f;
    Lua::Function onDragBegin;
    Lua::Function onDrag;
    Lua::Function onDragEnd;
    Lua::Function onPinch;
    bool isDrag = false;

    // The object's listener, added when it has none.
    static EventListener* Get(Engine::SceneObject* obj);
    static void AddAnimationEvent(Engine::SceneObject* obj, const std::string& clipName, Lua::Function fn, float time);
    static void AddAnimationEventEx(Engine::SceneObject* obj, const std::string& clipName, const std::string& text, Lua::Function fn,
                                    float time);
    // Whether a user-interface hit at the screen position (z ignored) lies in the layer.
    static bool raycastUI(glm::vec3 position, int layer);

    void OnPointerClick(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnUpdateSelected(BaseEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    // The animation-event target.
    void ClickEvent(const std::string& text);

    void Update() override;
    void OnDisable() override;
    bool ReceiveMessage(std::string_view method, const std::string& text) override;

private:
    static void AddClipEvent(Engine::SceneObject* obj, const std::string& clipName, const std::string& text, float time);

    bool isPointerDown = false;
    bool longPressTriggered = false;
    float timePressStarted = 0.f;
    std::map<int, glm::vec2> posDic;
    // The event whose click this listener is handling: the same event reaching it again (a pass
    // click from below, or a script replaying it) is taken as handled.
    const PointerEventData* clickRunning_ = nullptr;
};

}  // namespace HostFramework
