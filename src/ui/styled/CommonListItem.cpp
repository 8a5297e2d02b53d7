#include "ui/styled/CommonListItem.h"

#include "engine/core/Types.h"
#include "engine/ui/RectTransform.h"

namespace HostFramework {

void CommonListItem::fit(bool /*force*/) {
    auto record = FitRecord();
    if (!record) return;
    auto* rt = Engine::UI::RectOf(gameObject());
    rt->sizeDelta = {rt->sizeDelta.x, float(record->bgHeight)};
}

namespace {
const bool registered = [] {
    Engine::Types::Register<CommonListItem>("HostFramework.CommonListItem").Field("nameType", &CommonListItem::nameType);
    return true;
}();
}  // namespace

}  // namespace HostFramework
