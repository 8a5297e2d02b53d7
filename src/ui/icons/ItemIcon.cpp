#include "ui/icons/ItemIcon.h"

#include "engine/core/Types.h"
#include "lua/Class.h"

namespace HostFramework {

void ItemIcon::fit(bool force) {
    auto r = Begin();
    if (!r) return;
    Scale(scaleGo, force);
    Count(numText, *r, force);
    Level(levelText, *r, force);
    Unscale(unscaleGo, force);
    Frame(BaseIcon, force);
    Corners(TopLeftGo, TopRightGo, *r);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<ItemIcon>("HostFramework.ItemIcon")
        .Field("nameType", &ItemIcon::nameType)
        .Field("scaleGo", &ItemIcon::scaleGo)
        .Field("unscaleGo", &ItemIcon::unscaleGo)
        .Field("numText", &ItemIcon::numText)
        .Field("levelText", &ItemIcon::levelText)
        .Field("BaseIcon", &ItemIcon::BaseIcon)
        .Field("TopLeftGo", &ItemIcon::TopLeftGo)
        .Field("TopRightGo", &ItemIcon::TopRightGo);
    return true;
}();

Lua::Registration reg([] {
    Lua::Class<ItemIcon>("HostFramework.ItemIcon")
        .Base<Engine::Component>()
        .Method("fit", &ItemIcon::fit)
        .Method("ForceFit", &ItemIcon::ForceFit)
        .Property("nameType", &ItemIcon::nameType);
});
}  // namespace

}  // namespace HostFramework
