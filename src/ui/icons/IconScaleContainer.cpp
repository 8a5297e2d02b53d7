#include "ui/icons/IconScaleContainer.h"

#include "engine/core/Types.h"
#include "engine/ui/RectTransform.h"

namespace HostFramework {

void IconScaleContainer::fit() {
    auto record = FitRecord();
    if (!record) return;
    const float own = Engine::UI::RectOf(gameObject())->sizeDelta.x;
    if (own == 0.f) {
        // No scale maps a width of 0 to the style's width.
        Engine::Log::Error(nameType + " not fit");
        return;
    }
    const float s = record->iconSize.x / own;
    gameObject()->localScale = glm::vec3(s);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<IconScaleContainer>("HostFramework.IconScaleContainer").Field("nameType", &IconScaleContainer::nameType);
    return true;
}();
}  // namespace

}  // namespace HostFramework
