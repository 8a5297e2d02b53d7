#include "ui/styled/TextBtnHelper.h"

#include "engine/core/Types.h"

namespace HostFramework {

void TextBtnHelper::fit(bool /*force*/) {
    auto record = FitRecord();
    if (!record) return;
    Background(record->bgType);
    Caption(textGo, record->textType, record->textSizeType);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<TextBtnHelper>("HostFramework.TextBtnHelper")
        .Field("nameType", &TextBtnHelper::nameType)
        .Field("bgGo", &TextBtnHelper::bgGo)
        .Field("textGo", &TextBtnHelper::textGo);
    return true;
}();
}  // namespace

}  // namespace HostFramework
