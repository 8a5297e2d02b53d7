#pragma once
// The base of the widgets a pointer or a key can use (button, slider): it tracks the selection
// state the pointer and the event system's selection leave it in, and tints its target graphic
// with the colour of that state.
#include "engine/core/Component.h"
#include "engine/core/Describable.h"
#include "engine/core/Object.h"
#include "engine/core/Types.h"
#include "engine/ui/EventHandler.h"
#include "engine/ui/Graphic.h"
#include "engine/util/Color.h"

namespace Engine::UI {

// The tint of each selection state; the graphic shows its own colour times the tint times the
// multiplier.
struct ColorBlock {
    Color normalColor{1.f, 1.f, 1.f, 1.f};
    Color highlightedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1.f};
    Color pressedColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 1.f};
    Color selectedColor{245 / 255.f, 245 / 255.f, 245 / 255.f, 1.f};
    Color disabledColor{200 / 255.f, 200 / 255.f, 200 / 255.f, 128 / 255.f};
    float colorMultiplier = 1.f;
    float fadeDuration = 0.1f;  // seconds of unscaled time from one tint to the next
};

class Selectable : public Component, public EventHandler, public Describable {
    ENGINE_TYPE_NAME("Engine.UI.Selectable")
public:
    enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };
    enum class Transition { None, ColorTint };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;
    ColorBlock colors;

    // Whether a pointer may use it now: active, enabled, interactable, and no canvas group above it
    // that blocks interaction.
    bool IsInteractable() const;
    // Disabled before pressed (held with the pointer over it), before selected, before highlighted.
    SelectionState currentSelectionState() const;
    // The tint a state gives (its colour times the multiplier).
    Color TintOf(SelectionState state) const;

    bool HandlesEvent(EventKind kind) const override;
    void OnEvent(EventKind kind, BaseEventData& data) override;
    virtual void OnPointerDown(PointerEventData& e);
    virtual void OnPointerUp(PointerEventData& e);
    virtual void OnPointerEnter(PointerEventData& e);
    virtual void OnPointerExit(PointerEventData& e);
    virtual void OnSelect(BaseEventData& e);
    virtual void OnDeselect(BaseEventData& e);

    void OnEnable() override;
    void OnDisable() override;
    // Catches what no event announces (interactable, canvas groups) and runs the fade.
    void Update() override;
    void Describe(nlohmann::ordered_json& out) const override;

protected:
    // Moves the tint to the current state's: at once, or as a fade over the block's duration.
    void Evaluate(bool instant = false);

private:
    bool isPointerDown_ = false;
    bool isPointerInside_ = false;
    bool hasSelection_ = false;
    SelectionState shown_ = SelectionState::Normal;
    bool shownValid_ = false;  // nothing shown yet: the first state is set at once
    Ref<Graphic> tinted_;      // the graphic the shown state went to
    Color fadeFrom_{}, fadeTo_{};
    float fadeElapsed_ = 0.f;
    bool fading_ = false;
};

// The template fields every selectable takes: "interactable", "transition" ("none" or "colorTint"),
// "targetGraphic" (a reference) and "colors" (any of the block's keys; colours as [r, g, b, a]).
void ReadColorBlock(Component& c, const nlohmann::json& v, const FieldContext& ctx);
void ReadTransition(Component& c, const nlohmann::json& v, const FieldContext& ctx);
template <class T>
Types::Builder<T>& SelectableFields(Types::Builder<T>& b) {
    return b.Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("transition", &ReadTransition)
        .Field("colors", &ReadColorBlock);
}
template <class T>
Types::Builder<T>& SelectableFields(Types::Builder<T>&& b) {
    return SelectableFields(b);
}

}  // namespace Engine::UI
