#pragma once
// The component that takes every event kind of its object. Its standard handling runs the
// listeners registered for the kind; subclasses override the handlers they treat themselves.
#include <array>

#include "engine/core/Component.h"
#include "engine/ui/EventHandler.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

class EventTrigger : public Component, public EventHandler {
    ENGINE_TYPE_NAME("Engine.UI.EventTrigger")
public:
    // Returns the stored list itself, so listeners added through it are the ones Run invokes. The
    // kind is an unchecked index and must be below kEventKindCount.
    UIEvent<BaseEventData&>& triggers(EventKind kind) { return triggers_[size_t(kind)]; }

    // True even for a kind with no listeners, so this object can be chosen as the handler of an
    // event that then runs nothing.
    bool HandlesEvent(EventKind) const override { return true; }
    void OnEvent(EventKind kind, BaseEventData& data) override;

    // An override that calls neither this version nor Run keeps the registered listeners of the
    // kind from running; the same holds for the handlers below.
    virtual void OnPointerDown(PointerEventData& e) { Run(EventKind::PointerDown, e); }
    virtual void OnPointerUp(PointerEventData& e) { Run(EventKind::PointerUp, e); }
    virtual void OnPointerClick(PointerEventData& e) { Run(EventKind::PointerClick, e); }
    virtual void OnPointerEnter(PointerEventData& e) { Run(EventKind::PointerEnter, e); }
    virtual void OnPointerExit(PointerEventData& e) { Run(EventKind::PointerExit, e); }
    virtual void OnBeginDrag(PointerEventData& e) { Run(EventKind::BeginDrag, e); }
    virtual void OnDrag(PointerEventData& e) { Run(EventKind::Drag, e); }
    virtual void OnEndDrag(PointerEventData& e) { Run(EventKind::EndDrag, e); }
    virtual void OnScroll(PointerEventData& e) { Run(EventKind::Scroll, e); }
    virtual void OnDrop(PointerEventData& e) { Run(EventKind::Drop, e); }
    virtual void OnInitializePotentialDrag(PointerEventData& e) { Run(EventKind::InitializePotentialDrag, e); }
    virtual void OnSelect(BaseEventData& e) { Run(EventKind::Select, e); }
    virtual void OnUpdateSelected(BaseEventData& e) { Run(EventKind::UpdateSelected, e); }
    virtual void OnDeselect(BaseEventData& e) { Run(EventKind::Deselect, e); }
    virtual void OnMove(BaseEventData& e) { Run(EventKind::Move, e); }
    virtual void OnSubmit(BaseEventData& e) { Run(EventKind::Submit, e); }
    virtual void OnCancel(BaseEventData& e) { Run(EventKind::Cancel, e); }

protected:
    void Run(EventKind kind, BaseEventData& e) { triggers_[size_t(kind)].Invoke(e); }

private:
    std::array<UIEvent<BaseEventData&>, kEventKindCount> triggers_;
};

}  // namespace Engine::UI
