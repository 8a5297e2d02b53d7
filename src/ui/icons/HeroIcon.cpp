#include "ui/icons/HeroIcon.h"

#include "engine/core/Types.h"
#include "lua/Class.h"

namespace HostFramework {

void HeroIcon::fit(bool force) {
    auto r = Begin();
    if (!r) return;
    Scale(scaleGo, force);
    Level(levelText, *r, force);
    Unscale(unscaleGo, force);
    Frame(BaseIcon, force);
    Corners(TopLeftGo, TopRightGo, *r);
    Picture(IconImg, *r);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<HeroIcon>("HostFramework.HeroIcon")
        .Field("nameType", &HeroIcon::nameType)
        .Field("scaleGo", &HeroIcon::scaleGo)
        .Field("unscaleGo", &HeroIcon::unscaleGo)
        .Field("levelText", &HeroIcon::levelText)
        .Field("BaseIcon", &HeroIcon::BaseIcon)
        .Field("TopLeftGo", &HeroIcon::TopLeftGo)
        .Field("TopRightGo", &HeroIcon::TopRightGo)
        .Field("IconImg", &HeroIcon::IconImg);
    return true;
}();

Lua::Registration reg([] {
    Lua::Class<HeroIcon>("HostFramework.HeroIcon")
        .Base<Engine::Component>()
        .Method("fit", &HeroIcon::fit)
        .Method("ForceFit", &HeroIcon::ForceFit)
        .Property("nameType", &HeroIcon::nameType);
});
}  // namespace

}  // namespace HostFramework
