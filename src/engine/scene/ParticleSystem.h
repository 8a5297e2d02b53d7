#pragma once
// A particle effect. The stand-in simulates nothing visible: it keeps its simulated time and the
// last Simulate calls for tests.
#include <deque>

#include "engine/core/Component.h"
#include "engine/util/RecentList.h"

namespace Engine {

class SceneObject;

class ParticleSystem : public Component {
    ENGINE_TYPE_NAME("Engine.ParticleSystem")
public:
    struct SimulateCall {
        float t = 0.f;
        bool withChildren = true, restart = true, fixedTimeStep = true;
    };

    // Advances the effect by t seconds (from 0 with `restart`); `withChildren` also advances the
    // particle systems on the objects below this one.
    void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);
    float time() const { return time_; }
    // Whether its object is active in the hierarchy.
    bool active() const;
    const std::deque<SimulateCall>& calls() const { return calls_.items(); }

private:
    void Advance(const SimulateCall& c);
    float time_ = 0.f;
    RecentList<SimulateCall> calls_;
};

}  // namespace Engine
