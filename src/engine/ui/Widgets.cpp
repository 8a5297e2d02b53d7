#include "engine/ui/Widgets.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/CanvasUpdate.h"
#include "engine/util/VectorColorJson.h"

namespace Engine::UI {

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

bool Button::HandlesEvent(EventKind kind) const {
    return kind == EventKind::PointerClick || kind == EventKind::Submit || Selectable::HandlesEvent(kind);
}

// Click and submit stop here, even when Press refuses because the button is not interactable;
// other kinds go to Selectable.
void Button::OnEvent(EventKind kind, BaseEventData& data) {
    if (kind == EventKind::PointerClick || kind == EventKind::Submit) {
        Press();
        return;
    }
    Selectable::OnEvent(kind, data);
}

void Slider::setValue(float v) {
    v = std::clamp(v, minValue, maxValue);
    // Setting the value it already has, after clamping, calls no listener: with limits 0 to 1 and
    // value 1, setting 5 does nothing.
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

void Canvas::LateUpdate() {
    // A Canvas on an ancestor means this one is nested, and the update is left to the topmost one.
    for (SceneObject* o = gameObject() ? gameObject()->parent() : nullptr; o; o = o->parent())
        if (o->GetComponent<Canvas>()) return;
    CanvasUpdate::Run(gameObject());
}

float Image::preferredWidth() const { return sprite ? float(sprite->width()) : 0.f; }
float Image::preferredHeight() const { return sprite ? float(sprite->height()) : 0.f; }

void Image::SetNativeSize() {
    const Sprite* s = sprite.get();
    if (!s || !gameObject()) return;
    RectOf(gameObject())->SetSize({float(s->width()), float(s->height())});
    SetVerticesDirty();
}

void Image::Describe(nlohmann::ordered_json& out) const {
    const Sprite* s = sprite.get();
    out["sprite"] = s ? s->name() : std::string();
    out["fillAmount"] = fillAmount;
    Graphic::Describe(out);
}

namespace {

// The initialiser of this constant does the registering, as a side effect of static
// initialisation; the value itself is not read.
const bool registered = [] {
    Types::Register<Canvas>("Engine.UI.Canvas").Field("sortingOrder", &Canvas::sortingOrder);
    Types::Register<CanvasGroup>("Engine.UI.CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    // Shared by Text and Image; the cast holds because both derive from Graphic.
    auto color = [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Graphic&>(c).color = ReadColor(v); };
    Types::Register<Text>("Engine.UI.Text")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("raycastTarget", &Text::raycastTarget)
        .Field("color", color)
        .Field("font", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Text&>(c).font = AssetLink<Font>::FromJson(v); })
        .Field("alignment", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            const int a = v.get<int>();
            if (a < 0 || a > 8) throw ArgumentError("text alignment out of range");
            static_cast<Text&>(c).alignment = TextAnchor(a);
        })
        .Field("horizontalOverflow", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            // 1 selects Overflow; other numbers read as Wrap.
            static_cast<Text&>(c).horizontalOverflow = v.get<int>() == 1 ? HorizontalWrapMode::Overflow : HorizontalWrapMode::Wrap;
        })
        .Field("verticalOverflow", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            static_cast<Text&>(c).verticalOverflow = v.get<int>() == 1 ? VerticalWrapMode::Overflow : VerticalWrapMode::Truncate;
        })
        .Field("lineSpacing", &Text::lineSpacing);
    Types::Register<Image>("Engine.UI.Image")
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("fillAmount", &Image::fillAmount)
        .Field("sprite", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Image&>(c).sprite = AssetLink<Sprite>::FromJson(v); })
        .Field("color", color);
    SelectableFields(Types::Register<Button>("Engine.UI.Button"));
    // The value goes through setValue, so it is clamped to the limits set at that moment and
    // reaches listeners if it changes.
    SelectableFields(Types::Register<Slider>("Engine.UI.Slider"))
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Slider&>(c).setValue(v.get<float>()); });
    return true;
}();
}  // namespace

}  // namespace Engine::UI
