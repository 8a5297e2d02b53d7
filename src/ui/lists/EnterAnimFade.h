#pragma once
// The fade entrance: the item fades in over `fadeTime` seconds, its delay scaled by `delayScale`.
#include "ui/lists/EnterAnim.h"

namespace HostFramework {

class EnterAnimFade : public EnterAnim {
    ENGINE_TYPE_NAME("HostFramework.EnterAnimFade")
public:
    float delayScale = 1.f;
    float fadeTime = 0.5f;
    std::shared_ptr<Engine::Tween> RunAnim(Engine::SceneObject* animObj, float _delay) override;
};

}  // namespace HostFramework
