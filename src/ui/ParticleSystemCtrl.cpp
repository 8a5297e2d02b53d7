#include "ui/ParticleSystemCtrl.h"

#include "engine/SceneObject.h"
#include "engine/Types.h"

namespace HostFramework {

namespace {
void Collect(const Engine::SceneObject& o, std::vector<Engine::Ref<Engine::ParticleSystem>>& out) {
    for (auto& c : o.components())
        if (auto* p = dynamic_cast<Engine::ParticleSystem*>(c.get()); p && !p->IsDestroyed() && p->active()) out.emplace_back(p);
    for (auto& ch : o.children()) Collect(*ch, out);
}
}  // namespace

void ParticleSystemCtrl::Awake() { Collect(*gameObject(), list_); }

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
