#include "ui/camera/ParticleSystemCtrl.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"

namespace HostFramework {

// Only the systems active now (includeInactive false is the active() filter).
void ParticleSystemCtrl::Awake() {
    for (Engine::ParticleSystem* p : gameObject()->GetComponentsInChildren<Engine::ParticleSystem>(false)) list_.emplace_back(p);
}

void ParticleSystemCtrl::Update() {
    for (auto& ref : list_)
        if (Engine::ParticleSystem* p = ref.get()) p->Simulate(deltaTime, true, false, false);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<ParticleSystemCtrl>("HostFramework.ParticleSystemCtrl").Field("deltaTime", &ParticleSystemCtrl::deltaTime);
    return true;
}();
}  // namespace

}  // namespace HostFramework
