#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/core/Types.h"

namespace Engine::UI {

void Slider::setValue(float v) {
    v = std::clamp(v, minValue, maxValue);
    if (v == value_) return;
    value_ = v;
    onValueChanged.Invoke(v);
}

namespace {
const bool registered = [] {
    SelectableFields(Types::Register<Slider>("Engine.UI.Slider"))
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("value", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Slider&>(c).setValue(v.get<float>()); });
    return true;
}();
}  // namespace

}  // namespace Engine::UI
