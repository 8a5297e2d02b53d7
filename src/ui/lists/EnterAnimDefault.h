#pragma once
// The slide-and-fade entrance: the item comes 100 units in from the right in 0.2 s while it fades in
// over 0.5 s.
#include "ui/lists/EnterAnim.h"

namespace HostFramework {

class EnterAnimDefault : public EnterAnim {
    ENGINE_TYPE_NAME("HostFramework.EnterAnimDefault")
public:
    static constexpr float kSlide = 100.f;
    static constexpr float kSlideTime = 0.2f;
    static constexpr float kFadeTime = 0.5f;
    std::shared_ptr<Engine::Tween> RunAnim(Engine::SceneObject* animObj, float _delay) override;
};

}  // namespace HostFramework
