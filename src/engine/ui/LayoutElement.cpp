#include "engine/ui/LayoutElement.h"

#include "engine/core/Types.h"

namespace Engine::UI {

void LayoutElement::Describe(nlohmann::ordered_json& out) const {
    out["ignoreLayout"] = ignoreLayout;
    // Each pair is width, then height. Values below 0 are written as they stand, so an unset size
    // shows as -1.
    out["min"] = {minWidth, minHeight};
    out["preferred"] = {preferredWidth, preferredHeight};
    out["flexible"] = {flexibleWidth, flexibleHeight};
}

namespace {
// Initialising this constant runs the registration; nothing needs to read it.
const bool registered = [] {
    Types::Register<LayoutElement>("Engine.UI.LayoutElement")
        .Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight);
    return true;
}();
}  // namespace

}  // namespace Engine::UI
