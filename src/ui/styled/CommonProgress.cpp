#include "ui/styled/CommonProgress.h"

#include "engine/core/Types.h"
#include "engine/ui/Image.h"
#include "ui/styled/CommonText.h"

namespace HostFramework {

void CommonProgress::fit(bool /*force*/) {
    auto record = FitRecord();
    if (!record) return;
    Engine::SceneObject* o = gameObject();
    if (auto* fill = On<Engine::UI::Image>(o->Find("Fill Area/Fill"))) fill->sprite = record->fillSp;
    if (auto* bg = On<Engine::UI::Image>(o->Find("Background"))) bg->sprite = record->bgSp;
    if (Engine::Sprite* bgSprite = record->bgSp.get()) {
        auto* rt = Engine::UI::RectOf(o);
        rt->sizeDelta = {rt->sizeDelta.x, float(bgSprite->height())};
    } else {
        Engine::Log::Error(nameType + " not fit");
    }
    Engine::SceneObject* caption = o->Find("ProgressText");
    if (record->hasText) {
        if (auto* text = On<CommonText>(caption)) {
            text->nameType = record->textType;
            text->fontSizeNameType = record->textFontSizeType;
            text->fit();
        }
    } else if (caption && caption->activeSelf()) {
        caption->SetActive(false);
    }
}

namespace {
const bool registered = [] {
    Engine::Types::Register<CommonProgress>("HostFramework.CommonProgress").Field("nameType", &CommonProgress::nameType);
    return true;
}();
}  // namespace

}  // namespace HostFramework
