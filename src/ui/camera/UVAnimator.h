#pragma once
// Scrolls the main texture of its renderer's own materials along two curves, wrapping at each
// curve's last key.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/media/AnimationCurve.h"
#include "engine/render/Renderer.h"

namespace HostFramework {

class UVAnimator : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.UVAnimator")
public:
    Engine::AnimationCurve UCurve = Engine::AnimationCurve::Constant(0.f, 1.f, 0.f);
    Engine::AnimationCurve VCurve = Engine::AnimationCurve::Constant(0.f, 1.f, 0.f);

    void Awake() override;
    void Update() override;
    glm::vec2 currentOffset() const { return offset_; }

private:
    float time_ = 0.f, uMaxTime_ = 0.f, vMaxTime_ = 0.f;
    glm::vec2 offset_{0.f};
    Engine::Ref<Engine::Renderer> mainRenderer_;
};

}  // namespace HostFramework
