#include "engine/ui/Button.h"

#include "engine/core/Types.h"

namespace Engine::UI {

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

bool Button::HandlesEvent(EventKind kind) const {
    return kind == EventKind::PointerClick || kind == EventKind::Submit || Selectable::HandlesEvent(kind);
}

void Button::OnEvent(EventKind kind, BaseEventData& data) {
    if (kind == EventKind::PointerClick || kind == EventKind::Submit) {
        Press();
        return;
    }
    Selectable::OnEvent(kind, data);
}

namespace {
const bool registered = [] {
    SelectableFields(Types::Register<Button>("Engine.UI.Button"));
    return true;
}();
}  // namespace

}  // namespace Engine::UI
