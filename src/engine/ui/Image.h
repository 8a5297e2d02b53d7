#pragma once
// A graphic that shows a sprite over its rectangle.
#include "engine/assets/AssetLink.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine::UI {

class Image : public Graphic {
    ENGINE_TYPE_NAME("Engine.UI.Image")
public:
    AssetLink<Sprite> sprite;
    float fillAmount = 1.f;
    // The sprite's pixel size (0 without a sprite).
    float preferredWidth() const override;
    float preferredHeight() const override;
    // Sizes the rectangle to the sprite's pixel size (nothing without a sprite).
    void SetNativeSize();
    void Describe(nlohmann::ordered_json& out) const override;

protected:
    bool InputsChanged() const override { return sprite.get() != builtSprite_; }
    void RememberInputs() override { builtSprite_ = sprite.get(); }

private:
    const Sprite* builtSprite_ = nullptr;
};

}  // namespace Engine::UI
