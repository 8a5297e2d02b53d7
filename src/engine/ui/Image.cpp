#include "engine/ui/Image.h"

#include <string>

#include "engine/core/Types.h"

namespace Engine::UI {

float Image::preferredWidth() const { return sprite ? float(sprite->width()) : 0.f; }
float Image::preferredHeight() const { return sprite ? float(sprite->height()) : 0.f; }

void Image::SetNativeSize() {
    const Sprite* s = sprite.get();
    if (!s || !gameObject()) return;
    RectOf(gameObject())->SetSize({float(s->width()), float(s->height())});
    SetVerticesDirty();
}

void Image::Describe(nlohmann::ordered_json& out) const {
    const Sprite* s = sprite.get();
    out["sprite"] = s ? s->name() : std::string();
    out["fillAmount"] = fillAmount;
    Graphic::Describe(out);
}

namespace {
const bool registered = [] {
    GraphicFields(Types::Register<Image>("Engine.UI.Image"))
        .Field("fillAmount", &Image::fillAmount)
        .Field("sprite", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Image&>(c).sprite = AssetLink<Sprite>::FromJson(v); });
    return true;
}();
}  // namespace

}  // namespace Engine::UI
