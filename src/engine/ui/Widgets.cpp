#include "engine/ui/Widgets.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/Types.h"

namespace Engine::UI {

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    for (SceneObject* o = gameObject(); o; o = o->parent())
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && !g->interactable) return false;
    return true;
}

bool Button::Press() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Slider::setValue(float v) {
    v = std::clamp(v, minValue, maxValue);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

namespace {
glm::vec4 Color(const nlohmann::json& v) {
    return {v.at(0).get<float>(), v.at(1).get<float>(), v.at(2).get<float>(), v.size() > 3 ? v.at(3).get<float>() : 1.f};
}

const bool registered = [] {
    Types::Register<Canvas>("Engine.UI.Canvas").Field("sortingOrder", &Canvas::sortingOrder);
    Types::Register<CanvasGroup>("Engine.UI.CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    auto color = [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Graphic&>(c).color = Color(v); };
    Types::Register<Text>("Engine.UI.Text")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("raycastTarget", &Text::raycastTarget)
        .Field("color", color);
    Types::Register<Image>("Engine.UI.Image")
        .Field("raycastTarget", &Image::raycastTarget)
        .Field("fillAmount", &Image::fillAmount)
        .Field("color", color);
    Types::Register<Button>("Engine.UI.Button").Field("interactable", &Button::interactable);
    Types::Register<Slider>("Engine.UI.Slider")
        .Field("interactable", &Slider::interactable)
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Slider&>(c).setValue(v.get<float>()); });
    return true;
}();
}  // namespace

}  // namespace Engine::UI
