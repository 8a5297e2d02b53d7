#include "engine/ui/EventTrigger.h"

#include "engine/core/Types.h"

namespace Engine::UI {

void EventTrigger::OnEvent(EventKind kind, BaseEventData& data) {
    // Null for data of another type, which the first switch does not mind, as its handlers take
    // the base type.
    auto* p = dynamic_cast<PointerEventData*>(&data);
    switch (kind) {
    case EventKind::Select: return OnSelect(data);
    case EventKind::UpdateSelected: return OnUpdateSelected(data);
    case EventKind::Deselect: return OnDeselect(data);
    case EventKind::Move: return OnMove(data);
    case EventKind::Submit: return OnSubmit(data);
    case EventKind::Cancel: return OnCancel(data);
    default: break;
    }
    // The pointer kinds come with pointer data only.
    if (!p) return Run(kind, data);
    switch (kind) {
    case EventKind::PointerDown: return OnPointerDown(*p);
    case EventKind::PointerUp: return OnPointerUp(*p);
    case EventKind::PointerClick: return OnPointerClick(*p);
    case EventKind::PointerEnter: return OnPointerEnter(*p);
    case EventKind::PointerExit: return OnPointerExit(*p);
    case EventKind::BeginDrag: return OnBeginDrag(*p);
    case EventKind::Drag: return OnDrag(*p);
    case EventKind::EndDrag: return OnEndDrag(*p);
    case EventKind::Scroll: return OnScroll(*p);
    case EventKind::Drop: return OnDrop(*p);
    case EventKind::InitializePotentialDrag: return OnInitializePotentialDrag(*p);
    // A kind without a handler of its own still reaches its listeners.
    default: return Run(kind, data);
    }
}

namespace {
const bool registered = [] {
    Types::Register<EventTrigger>("Engine.UI.EventTrigger");
    return true;
}();
}  // namespace

}  // namespace Engine::UI
