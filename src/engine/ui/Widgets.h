#pragma once
// The widgets of the user-interface toolkit: canvas, canvas group, graphics (text, image), and the
// selectables (button, slider).
#include <glm/vec2.hpp>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/assets/AssetLink.h"
#include "engine/core/Component.h"
#include "engine/ui/EventHandler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

class Canvas : public Component {
    ENGINE_TYPE_NAME("Engine.UI.Canvas")
public:
    int sortingOrder = 0;
    glm::vec2 referenceSize{1280.f, 720.f};  // the screen the root canvas covers
    // A root canvas runs the canvas update of its tree once a frame.
    void LateUpdate() override;
};

class CanvasGroup : public Component, public Describable {
    ENGINE_TYPE_NAME("Engine.UI.CanvasGroup")
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
    void Describe(nlohmann::ordered_json& out) const override {
        out["alpha"] = alpha;
        out["interactable"] = interactable;
        out["blocksRaycasts"] = blocksRaycasts;
    }
};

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

// Clicks when the pointer is released over it or the key of the selection submits it.
class Button : public Selectable {
    ENGINE_TYPE_NAME("Engine.UI.Button")
public:
    UIEvent<> onClick;
    // A click as the pointer would make it: only when the button can be used.
    bool Press();

    bool HandlesEvent(EventKind kind) const override;
    void OnEvent(EventKind kind, BaseEventData& data) override;
};

class Slider : public Selectable {
    ENGINE_TYPE_NAME("Engine.UI.Slider")
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    float value() const { return value_; }
    void setValue(float v);
    UIEvent<float> onValueChanged;

private:
    float value_ = 0.f;
};

}  // namespace Engine::UI
