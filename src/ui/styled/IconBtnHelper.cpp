#include "ui/styled/IconBtnHelper.h"

#include "engine/core/Types.h"
#include "engine/ui/Image.h"

namespace HostFramework {

void IconBtnHelper::fit(bool /*force*/) {
    auto record = FitRecord();
    if (!record) return;
    Background(record->bgType);
    if (auto* icon = On<Engine::UI::Image>(btnIconGo)) icon->SetNativeSize();
}

namespace {
const bool registered = [] {
    Engine::Types::Register<IconBtnHelper>("HostFramework.IconBtnHelper")
        .Field("nameType", &IconBtnHelper::nameType)
        .Field("bgGo", &IconBtnHelper::bgGo)
        .Field("btnIconGo", &IconBtnHelper::btnIconGo);
    return true;
}();
}  // namespace

}  // namespace HostFramework
