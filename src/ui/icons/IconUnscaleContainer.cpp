#include "ui/icons/IconUnscaleContainer.h"

#include "engine/core/Types.h"
#include "engine/ui/RectTransform.h"

namespace HostFramework {

void IconUnscaleContainer::fit() {
    auto record = FitRecord();
    if (!record) return;
    Engine::UI::RectOf(gameObject())->sizeDelta = record->iconSize;
}

namespace {
const bool registered = [] {
    Engine::Types::Register<IconUnscaleContainer>("HostFramework.IconUnscaleContainer").Field("nameType", &IconUnscaleContainer::nameType);
    return true;
}();
}  // namespace

}  // namespace HostFramework
