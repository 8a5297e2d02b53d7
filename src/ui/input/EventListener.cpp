#include "ui/input/EventListener.h"
#include "engine/util/NumberText.h"

#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/media/Animator.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputModule.h"
#include "lua/Lua.h"
#include "ui/input/ComponentAccess.h"

namespace HostFramework {

using namespace Engine::UI;

namespace {
float GameTime() { return float(Engine::Runtime::Current().clock().time); }
}  // namespace

EventListener* EventListener::Get(Engine::SceneObject* obj) { return GetOrAdd<EventListener>(obj); }

void EventListener::OnPointerDown(PointerEventData& e) {
    posDic[e.pointerId] = e.position;
    if (onDown) onDown.Call(&e);
    isDrag = false;
    timePressStarted = GameTime();
    isPointerDown = true;
    longPressTriggered = false;
}

void EventListener::Update() {
    if (isPointerDown && !longPressTriggered && GameTime() - timePressStarted > durationThreshold) {
        longPressTriggered = true;
        if (onLongPress) onLongPress.Call(durationThreshold);
    }
}

void EventListener::OnPointerUp(PointerEventData& e) {
    posDic.erase(e.pointerId);
    if (onUp) onUp.Call(&e);
    isPointerDown = false;
}

void EventListener::OnPointerEnter(PointerEventData& e) {
    if (onEnter) onEnter.Call(&e);
}

void EventListener::OnPointerExit(PointerEventData& e) {
    if (onExit) onExit.Call(&e);
    isPointerDown = false;  // leaving cancels a pending long press
}

void EventListener::OnDisable() {
    // Only a press still held after its long press gets the closing call; a press released
    // already had its onUp.
    if (longPressTriggered && isPointerDown) {
        isPointerDown = false;
        if (onUp) onUp.Call();
    }
}

void EventListener::OnPointerClick(PointerEventData& e) {
    // Two stacked listeners that pass clicks on would otherwise run each other's click for ever.
    if (clickRunning_ == &e) return;
    struct Running {
        const PointerEventData*& slot;
        const PointerEventData* before;
        ~Running() { slot = before; }
    } running{clickRunning_, clickRunning_};
    clickRunning_ = &e;
    if (onClick && !isDrag) onClick.Call(&e);
    if (onClickOnly) onClickOnly.Call(&e);
    if (!onPassClick) return;
    std::vector<Engine::Ref<Engine::SceneObject>> hits;
    for (auto* h : EventSystem::RaycastAll(e.position)) hits.emplace_back(h);
    onPassClick.Call(&e);
    for (auto& ref : hits) {
        Engine::SceneObject* h = ref.get();
        if (!h || h == gameObject()) continue;
        const bool clicked = ExecuteEvents::Execute(h, EventKind::PointerClick, e);
        const bool pressed = ExecuteEvents::Execute(h, EventKind::PointerDown, e);
        if (clicked || pressed) break;
    }
}

void EventListener::OnSelect(BaseEventData& e) {
    if (onSelect) onSelect.Call(&e);
}

void EventListener::OnUpdateSelected(BaseEventData& e) {
    if (onUpdateSelect) onUpdateSelect.Call(&e);
}

void EventListener::OnBeginDrag(PointerEventData& e) {
    if (onDragBegin) onDragBegin.Call(&e);
}

void EventListener::OnDrag(PointerEventData& e) {
    const auto& touches = InputModule::Current().touches();
    if (touches.size() >= 2) {
        glm::vec2 oldPos[2], newPos[2];
        int found = 0;
        for (const Touch& t : touches) {
            auto it = posDic.find(t.fingerId);
            if (it == posDic.end()) continue;
            oldPos[found] = it->second;
            newPos[found] = t.position;
            if (++found == 2) break;
        }
        posDic[e.pointerId] = e.position;
        if (found == 2 && onPinch) {
            const float before = glm::distance(oldPos[0], oldPos[1]);
            const float after = glm::distance(newPos[0], newPos[1]);
            if (std::abs(after - before) > 0.1f) {
                onPinch.Call(&e, (after - before) * -0.012f);
                return;
            }
        }
    }
    if (onDrag) onDrag.Call(&e);
    isDrag = true;
}

void EventListener::OnEndDrag(PointerEventData& e) {
    if (onDragEnd) onDragEnd.Call(&e);
}

void EventListener::OnScroll(PointerEventData& e) {
    if (onPinch) onPinch.Call(&e, e.scrollDelta.y * 0.2f);
}

void EventListener::ClickEvent(const std::string& text) {
    // Clips are shared: another object's animator may fire an event this listener never asked for.
    if (onAnimatorEventClick) onAnimatorEventClick.Call(text);
}

bool EventListener::ReceiveMessage(std::string_view method, const std::string& text) {
    if (method != "ClickEvent") return false;
    ClickEvent(text);
    return true;
}

void EventListener::AddClipEvent(Engine::SceneObject* obj, const std::string& clipName, const std::string& text, float time) {
    auto* animator = obj->GetComponent<Engine::Animator>();
    if (!animator || !animator->runtimeAnimatorController) throw Engine::NullReference("AddAnimationEvent: no animator controller");
    for (auto& clip : animator->runtimeAnimatorController->animationClips) {
        if (!clip || clip->name() != clipName) continue;
        for (const auto& ev : clip->events())
            if (ev.time == time) return;  // that clip and the rest get nothing
        clip->AddEvent({time, "ClickEvent", text});
    }
}

void EventListener::AddAnimationEvent(Engine::SceneObject* obj, const std::string& clipName, Lua::Function fn, float time) {
    Get(obj)->onAnimatorEventClick = std::move(fn);
    AddClipEvent(obj, clipName, clipName + ";" + Engine::FloatText(time), time);
}

void EventListener::AddAnimationEventEx(Engine::SceneObject* obj, const std::string& clipName, const std::string& text, Lua::Function fn,
                                        float time) {
    Get(obj)->onAnimatorEventClick = std::move(fn);
    AddClipEvent(obj, clipName, text, time);
}

bool EventListener::raycastUI(glm::vec3 position, int layer) {
    for (auto* h : EventSystem::RaycastAll(glm::vec2(position)))
        if (h->layer == layer) return true;
    return false;
}

namespace {
const bool registered = [] {
    Engine::Types::Register<EventListener>("HostFramework.EventListener").Field("durationThreshold", &EventListener::durationThreshold);
    return true;
}();

Lua::Registration reg([] {
    using E = EventListener;
    Lua::Class<E> c("HostFramework.EventListener");
    c.Base<Engine::Component>();
    c.Static("Get", &E::Get)
        .Static("AddClick", &SetFunction<E, &E::onClick>)
        .Static("AddClickOnly", &SetFunction<E, &E::onClickOnly>)
        .Static("AddPassClick", &SetFunction<E, &E::onPassClick>)
        .Static("AddLongPress", &SetFunction<E, &E::onLongPress>)
        .Static("AddDown", &SetFunction<E, &E::onDown>)
        .Static("AddUp", &SetFunction<E, &E::onUp>)
        .Static("AddEnter", &SetFunction<E, &E::onEnter>)
        .Static("AddExit", &SetFunction<E, &E::onExit>)
        .Static("AddSelect", &SetFunction<E, &E::onSelect>)
        .Static("AddUpdateSelect", &SetFunction<E, &E::onUpdateSelect>)
        .Static("AddDragBegin", &SetFunction<E, &E::onDragBegin>)
        .Static("AddDrag", &SetFunction<E, &E::onDrag>)
        .Static("AddDragEnd", &SetFunction<E, &E::onDragEnd>)
        .Static("AddPinch", &SetFunction<E, &E::onPinch>)
        .Static("AddAnimationEvent", &E::AddAnimationEvent)
        .Static("AddAnimationEventEx", &E::AddAnimationEventEx)
        .Static("raycastUI", &E::raycastUI);
    // The pass operations take the event and do nothing: scripts call them where the event is not theirs.
    for (const char* name : {"PassBeginDragEvent", "PassCancelEvent", "PassDeselectEvent", "PassDragEvent", "PassDropEvent",
                             "PassEndDragEvent", "PassInitializePotentialEvent", "PassMoveEvent", "PassPointerClickEvent",
                             "PassPointerDownEvent", "PassPointerEnterEvent", "PassPointerExitEvent", "PassPointerUpEvent",
                             "PassScrollEvent", "PassSelectEvent", "PassSubmitEvent", "PassUpdateSelectedEvent"})
        c.Static(name, [](PointerEventData*) {});
    c.Method("OnPointerClick", [](E& l, PointerEventData& e) { l.OnPointerClick(e); })
        .Method("OnPointerDown", [](E& l, PointerEventData& e) { l.OnPointerDown(e); })
        .Method("OnPointerEnter", [](E& l, PointerEventData& e) { l.OnPointerEnter(e); })
        .Method("OnPointerExit", [](E& l, PointerEventData& e) { l.OnPointerExit(e); })
        .Method("OnPointerUp", [](E& l, PointerEventData& e) { l.OnPointerUp(e); })
        .Method("OnSelect", [](E& l, BaseEventData& e) { l.OnSelect(e); })
        .Method("OnUpdateSelected", [](E& l, BaseEventData& e) { l.OnUpdateSelected(e); })
        .Method("OnBeginDrag", [](E& l, PointerEventData& e) { l.OnBeginDrag(e); })
        .Method("OnDrag", [](E& l, PointerEventData& e) { l.OnDrag(e); })
        .Method("OnEndDrag", [](E& l, PointerEventData& e) { l.OnEndDrag(e); })
        .Method("ClickEvent", &E::ClickEvent)
        .Property("onClick", &E::onClick)
        .Property("onDown", &E::onDown)
        .Property("onEnter", &E::onEnter)
        .Property("onExit", &E::onExit)
        .Property("onUp", &E::onUp)
        .Property("onSelect", &E::onSelect)
        .Property("onUpdateSelect", &E::onUpdateSelect)
        .Property("onClickOnly", &E::onClickOnly)
        .Property("onLongPress", &E::onLongPress)
        .Property("onPassClick", &E::onPassClick)
        .Property("onAnimatorEventClick", &E::onAnimatorEventClick)
        .Property("durationThreshold", &E::durationThreshold)
        .Property("onDragBegin", &E::onDragBegin)
        .Property("onDrag", &E::onDrag)
        .Property("onDragEnd", &E::onDragEnd)
        .Property("onPinch", &E::onPinch)
        .Property("isDrag", &E::isDrag);
});
}  // namespace

}  // namespace HostFramework
