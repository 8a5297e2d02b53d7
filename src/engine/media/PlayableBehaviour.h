#pragma once
// The per-clip logic a timeline evaluates.

namespace Engine {

class Object;
class Playable;

// `playerData` is the object bound to the clip's track (nothing when unbound).
class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    virtual void ProcessFrame(Playable& playable, Object* playerData);
    virtual void OnBehaviourPlay(Playable& playable);
    virtual void OnBehaviourPause(Playable& playable);
};

}  // namespace Engine
