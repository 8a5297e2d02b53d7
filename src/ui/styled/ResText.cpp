#include "ui/styled/ResText.h"

#include "engine/core/Types.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "ui/styled/CommonText.h"

namespace HostFramework {

void ResText::fit(bool /*force*/) {
    auto record = FitRecord();
    if (!record) return;
    if (!record->containerCfg.isHorizontal)
        if (auto* column = gameObject()->GetComponent<Engine::UI::VerticalLayoutGroup>()) column->spacing = record->containerCfg.spacing.y;
    if (resGo) {
        Engine::UI::RectOf(resGo.get())->sizeDelta = record->iconSize;
        if (auto* e = resGo->GetComponent<Engine::UI::LayoutElement>()) {
            e->preferredWidth = record->iconSize.x;
            e->preferredHeight = record->iconSize.y;
        }
    }
    if (auto* text = On<CommonText>(textGo)) {
        text->nameType = record->textType;
        text->fontSizeNameType = record->fontSizeType;
    }
}

namespace {
const bool registered = [] {
    Engine::Types::Register<ResText>("HostFramework.ResText")
        .Field("nameType", &ResText::nameType)
        .Field("resGo", &ResText::resGo)
        .Field("textGo", &ResText::textGo);
    return true;
}();
}  // namespace

}  // namespace HostFramework
