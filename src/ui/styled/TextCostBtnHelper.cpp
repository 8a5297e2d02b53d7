#include "ui/styled/TextCostBtnHelper.h"

#include "engine/core/Types.h"

namespace HostFramework {

void TextCostBtnHelper::fit(bool /*force*/) {
    auto record = FitRecord();
    if (!record) return;
    Background(record->bgType);
    Amount(resGo, record->resTextType);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<TextCostBtnHelper>("HostFramework.TextCostBtnHelper")
        .Field("nameType", &TextCostBtnHelper::nameType)
        .Field("bgGo", &TextCostBtnHelper::bgGo)
        .Field("resGo", &TextCostBtnHelper::resGo);
    return true;
}();
}  // namespace

}  // namespace HostFramework
