#pragma once
// A value between a minimum and a maximum that tells its listeners when it changes.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace Engine::UI {

class Slider : public Selectable {
    ENGINE_TYPE_NAME("Engine.UI.Slider")
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    float value() const { return value_; }
    // Clamped to the range; the listeners hear only of a change.
    void setValue(float v);
    UIEvent<float> onValueChanged;

private:
    float value_ = 0.f;
};

}  // namespace Engine::UI
