#include "engine/scene/ParticleSystem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"

namespace Engine {

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep) {
    const SimulateCall call{t, withChildren, restart, fixedTimeStep};
    Advance(call);
    if (!withChildren || !gameObject()) return;
    // Runs every frame under a ParticleSystemCtrl: visited in place, nothing gathered.
    for (auto& ch : gameObject()->children())
        ch->ForEachComponentInChildren<ParticleSystem>(true, [&](ParticleSystem& p) { p.Advance(call); });
}

bool ParticleSystem::active() const { return gameObject() && gameObject()->activeInHierarchy(); }

void ParticleSystem::Advance(const SimulateCall& c) {
    time_ = c.restart ? c.t : time_ + c.t;
    calls_.Add(c);
}

namespace {
const bool registered = [] {
    Types::Register<ParticleSystem>("Engine.ParticleSystem");
    return true;
}();
}  // namespace

}  // namespace Engine
