#include "engine/ParticleSystem.h"

#include "engine/SceneObject.h"
#include "engine/Types.h"

namespace Engine {

namespace {
constexpr size_t kKeptCalls = 64;
}  // namespace

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep) {
    const SimulateCall call{t, withChildren, restart, fixedTimeStep};
    Advance(call);
    if (!withChildren || !gameObject()) return;
    for (auto& ch : gameObject()->children()) AdvanceBelow(*ch, call);
}

void ParticleSystem::AdvanceBelow(const SceneObject& o, const SimulateCall& c) {
    for (auto& comp : o.components())
        if (auto* p = dynamic_cast<ParticleSystem*>(comp.get()); p && !p->IsDestroyed()) p->Advance(c);
    for (auto& ch : o.children()) AdvanceBelow(*ch, c);
}

bool ParticleSystem::active() const { return gameObject() && gameObject()->activeInHierarchy(); }

void ParticleSystem::Advance(const SimulateCall& c) {
    time_ = c.restart ? c.t : time_ + c.t;
    if (calls_.size() == kKeptCalls) calls_.pop_front();
    calls_.push_back(c);
}

namespace {
const bool registered = [] {
    Types::Register<ParticleSystem>("Engine.ParticleSystem");
    return true;
}();
}  // namespace

}  // namespace Engine
