#include "ui/styled/TextResBtnHelper.h"

#include "engine/core/Types.h"
#include "engine/ui/LayoutGroup.h"

namespace HostFramework {

void TextResBtnHelper::fit(bool /*force*/) {
    auto record = FitRecord();
    if (!record) return;
    if (auto* row = On<Engine::UI::HorizontalLayoutGroup>(container)) row->spacing = record->containerCfg.spacing.x;
    Background(record->bgType);
    Amount(resTextGo, record->resTextType);
    Caption(textGo, record->textType, record->textSizeType);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<TextResBtnHelper>("HostFramework.TextResBtnHelper")
        .Field("nameType", &TextResBtnHelper::nameType)
        .Field("bgGo", &TextResBtnHelper::bgGo)
        .Field("textGo", &TextResBtnHelper::textGo)
        .Field("resTextGo", &TextResBtnHelper::resTextGo)
        .Field("container", &TextResBtnHelper::container);
    return true;
}();
}  // namespace

}  // namespace HostFramework
