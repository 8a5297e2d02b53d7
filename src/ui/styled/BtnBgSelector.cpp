#include "ui/styled/BtnBgSelector.h"

#include <cmath>

#include "engine/core/Types.h"
#include "engine/ui/Image.h"

namespace HostFramework {

void BtnBgSelector::fit(bool /*force*/) {
    auto record = FitRecord();
    if (!record) return;
    auto* image = gameObject()->GetComponent<Engine::UI::Image>();
    Engine::Sprite* sprite = record->iconSp.get();
    if (!image || !sprite) {
        Engine::Log::Error(nameType + " not fit");
        return;
    }
    image->sprite = sprite;
    auto* rt = Engine::UI::RectOf(gameObject());
    rt->SetSize({rt->rect().size().x, float(sprite->height())});
    if (std::fmod(rt->rect().size().x, 10.f) != 0.f) Engine::Log::Error(nameType + " not fit");
}

namespace {
const bool registered = [] {
    Engine::Types::Register<BtnBgSelector>("HostFramework.BtnBgSelector").Field("nameType", &BtnBgSelector::nameType);
    return true;
}();
}  // namespace

}  // namespace HostFramework
