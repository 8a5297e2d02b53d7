#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputModule.h"
#include "engine/util/VectorColorJson.h"

namespace Engine::UI {

namespace {
// Alpha is scaled along with the colour, and nothing is clamped: a multiplier above 1 can give
// components above 1.
Color Scaled(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }
Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
const char* StateName(Selectable::SelectionState s) {
    switch (s) {
    case Selectable::SelectionState::Normal: return "normal";
    case Selectable::SelectionState::Highlighted: return "highlighted";
    case Selectable::SelectionState::Pressed: return "pressed";
    case Selectable::SelectionState::Selected: return "selected";
    case Selectable::SelectionState::Disabled: return "disabled";
    }
    return "normal";
}
}  // namespace

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // The walk starts at the widget's own object, so a group there counts too. One active group
    // with interactable off is enough to block; a disabled group is passed over. Evaluate comes
    // through here on every Update.
    for (SceneObject* o = gameObject(); o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && !g->interactable) return false;
    return true;
}

Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    // A press dragged off the widget keeps its down flag, so the state drops to selected or normal
    // and returns to pressed when the pointer comes back.
    if (isPointerDown_ && isPointerInside_) return SelectionState::Pressed;
    if (hasSelection_) return SelectionState::Selected;
    return isPointerInside_ ? SelectionState::Highlighted : SelectionState::Normal;
}

Color Selectable::TintOf(SelectionState state) const {
    const Color* c = &colors.normalColor;
    switch (state) {
    case SelectionState::Normal: break;
    case SelectionState::Highlighted: c = &colors.highlightedColor; break;
    case SelectionState::Pressed: c = &colors.pressedColor; break;
    case SelectionState::Selected: c = &colors.selectedColor; break;
    case SelectionState::Disabled: c = &colors.disabledColor; break;
    }
    return Scaled(*c, colors.colorMultiplier);
}

bool Selectable::HandlesEvent(EventKind kind) const {
    switch (kind) {
    case EventKind::PointerDown:
    case EventKind::PointerUp:
    case EventKind::PointerEnter:
    case EventKind::PointerExit:
    case EventKind::Select:
    case EventKind::Deselect: return true;
    default: return false;
    }
}

void Selectable::OnEvent(EventKind kind, BaseEventData& data) {
    // Selection events are handled before the cast because their handlers take the base data,
    // which need not be a pointer event.
    if (kind == EventKind::Select) return OnSelect(data);
    if (kind == EventKind::Deselect) return OnDeselect(data);
    auto* p = dynamic_cast<PointerEventData*>(&data);
    if (!p) return;
    switch (kind) {
    case EventKind::PointerDown: return OnPointerDown(*p);
    case EventKind::PointerUp: return OnPointerUp(*p);
    case EventKind::PointerEnter: return OnPointerEnter(*p);
    case EventKind::PointerExit: return OnPointerExit(*p);
    default: return;
    }
}

void Selectable::OnPointerDown(PointerEventData&) {
    // A press on a widget that cannot be used leaves the down flag clear, so it does not turn
    // pressed if it becomes usable while the pointer is still held.
    if (!IsInteractable()) return;
    // The press selects it, so the keys go to what was pressed last.
    InputModule::Current().SetSelectedGameObject(gameObject());
    isPointerDown_ = true;
    Evaluate();
}

// Does not ask whether the widget is interactable: one blocked in the middle of a press would
// otherwise show as pressed once it is usable again.
void Selectable::OnPointerUp(PointerEventData&) {
    isPointerDown_ = false;
    Evaluate();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    isPointerInside_ = true;
    Evaluate();
}

void Selectable::OnPointerExit(PointerEventData&) {
    isPointerInside_ = false;
    Evaluate();
}

void Selectable::OnSelect(BaseEventData&) {
    hasSelection_ = true;
    Evaluate();
}

void Selectable::OnDeselect(BaseEventData&) {
    hasSelection_ = false;
    Evaluate();
}

void Selectable::OnEnable() {
    // The event system may have kept it selected while it was off.
    hasSelection_ = gameObject() && InputModule::Current().currentSelectedGameObject() == gameObject();
    Evaluate(true);
}

void Selectable::OnDisable() {
    // What the pointer did before no longer holds when it comes back, and a selectable that is off
    // tints nothing: its graphic shows its own colour until it is enabled again.
    isPointerDown_ = isPointerInside_ = hasSelection_ = false;
    fading_ = false;
    if (Graphic* g = tinted_.get()) g->SetTint(Color{});
    // With the graphic and the shown state forgotten, the next Evaluate sets the tint at once
    // instead of fading.
    tinted_ = Ref<Graphic>();
    shownValid_ = false;
}

void Selectable::Update() {
    // Runs first because it may start, redirect or end the fade; a fade started here already
    // advances in this frame.
    Evaluate();
    if (!fading_) return;
    Graphic* g = tinted_.get();
    // When targetGraphic and tinted_ both come to give null, Evaluate sees no new target and
    // returns early with fading_ still set, so the fade is ended here.
    if (!g) {
        fading_ = false;
        return;
    }
    // Unscaled, so a paused game's menus still answer the pointer.
    fadeElapsed_ += float(Runtime::Current().clock().unscaledDeltaTime);
    // 0.05 s into a fade of 0.1 s gives 0.5. The cap stops a long frame from going past the target
    // colour.
    const float t = std::min(1.f, fadeElapsed_ / colors.fadeDuration);
    g->SetTint(Lerp(fadeFrom_, fadeTo_, t));
    fading_ = t < 1.f;
}

void Selectable::Evaluate(bool instant) {
    const SelectionState state = currentSelectionState();
    Graphic* g = transition == Transition::ColorTint ? targetGraphic.get() : nullptr;
    const bool newTarget = g != tinted_.get();
    // Returning here leaves a running fade alone. Update calls this every frame, and restarting
    // the fade each time would keep it from finishing.
    if (shownValid_ && state == shown_ && !newTarget) return;
    // A graphic that has shown nothing of this selectable yet takes its state at once.
    instant = instant || !shownValid_ || newTarget;
    shown_ = state;
    shownValid_ = true;
    tinted_ = Ref<Graphic>(g);
    fading_ = false;
    if (!g) return;
    fadeTo_ = TintOf(state);
    if (instant || colors.fadeDuration <= 0.f) {
        g->SetTint(fadeTo_);
        return;
    }
    // Starts from the tint the graphic has now, not from the old state's colour, so a change in
    // the middle of a fade does not jump.
    fadeFrom_ = g->tint();
    fadeElapsed_ = 0.f;
    fading_ = true;
}

void Selectable::Describe(nlohmann::ordered_json& out) const {
    out["interactable"] = interactable;
    // Worked out at the time of the call, so it can be ahead of the tint while a fade runs.
    out["state"] = StateName(currentSelectionState());
    out["transition"] = transition == Transition::ColorTint ? "colorTint" : "none";
}

void ReadColorBlock(Component& c, const nlohmann::json& v, const FieldContext&) {
    if (!v.is_object()) throw ArgumentError("colors must be an object");
    ColorBlock& b = static_cast<Selectable&>(c).colors;
    // Keys left out keep their defaults.
    for (auto [key, color] : {std::pair{"normalColor", &b.normalColor}, std::pair{"highlightedColor", &b.highlightedColor},
                              std::pair{"pressedColor", &b.pressedColor}, std::pair{"selectedColor", &b.selectedColor},
                              std::pair{"disabledColor", &b.disabledColor}})
        if (auto it = v.find(key); it != v.end()) *color = ReadColor(*it);
    if (auto it = v.find("colorMultiplier"); it != v.end()) b.colorMultiplier = it->get<float>();
    // A negative duration becomes 0, which Evaluate takes as no fade.
    if (auto it = v.find("fadeDuration"); it != v.end()) b.fadeDuration = std::max(0.f, it->get<float>());
}

void ReadTransition(Component& c, const nlohmann::json& v, const FieldContext&) {
    const std::string t = v.get<std::string>();
    // Unknown names throw before the field is touched, so the old transition stays.
    if (t != "none" && t != "colorTint") throw ArgumentError("transition must be none or colorTint");
    static_cast<Selectable&>(c).transition = t == "none" ? Selectable::Transition::None : Selectable::Transition::ColorTint;
}

namespace {
const bool registered = [] {
    SelectableFields(Types::Register<Selectable>("Engine.UI.Selectable"));
    return true;
}();
}  // namespace

}  // namespace Engine::UI
