#pragma once
// Advances the particle effects below its object by a fixed `deltaTime` per rendered frame,
// whatever the game's time scale.
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/ParticleSystem.h"

namespace HostFramework {

class ParticleSystemCtrl : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.ParticleSystemCtrl")
public:
    float deltaTime = 0.01f;

    void Awake() override;
    void Update() override;

private:
    std::vector<Engine::Ref<Engine::ParticleSystem>> list_;
};

}  // namespace HostFramework
