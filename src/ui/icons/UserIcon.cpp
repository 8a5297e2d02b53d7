#include "ui/icons/UserIcon.h"

#include "engine/core/Types.h"
#include "lua/Class.h"

namespace HostFramework {

void UserIcon::fit(bool force) {
    auto r = Begin();
    if (!r) return;
    Scale(scaleGo, force);
    Badge(levelBg, *r);
    Unscale(unscaleGo, force);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<UserIcon>("HostFramework.UserIcon")
        .Field("nameType", &UserIcon::nameType)
        .Field("scaleGo", &UserIcon::scaleGo)
        .Field("unscaleGo", &UserIcon::unscaleGo)
        .Field("levelBg", &UserIcon::levelBg);
    return true;
}();

Lua::Registration reg([] {
    Lua::Class<UserIcon>("HostFramework.UserIcon")
        .Base<Engine::Component>()
        .Method("fit", &UserIcon::fit)
        .Method("ForceFit", &UserIcon::ForceFit)
        .Property("nameType", &UserIcon::nameType);
});
}  // namespace

}  // namespace HostFramework
