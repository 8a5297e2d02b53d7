#pragma once
// Animation as far as the scripts see it: clips with timed events, a controller's clip list, and
// an animator that plays one clip on the scaled clock and, as playback passes an event's time,
// sends the event's method and text to the components of its object (ReceiveMessage). Clips are
// shared between controllers, so an event added to one reaches every animator that plays it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {

struct AnimationEvent {
    float time = 0.f;
    std::string functionName;
    std::string stringParameter;
};

class AnimationClip : public Object {
    ENGINE_TYPE_NAME("Engine.AnimationClip")
public:
    using Object::Object;
    float length = 1.f;
    bool loop = false;
    const std::vector<AnimationEvent>& events() const { return events_; }
    // Kept in time order; events at the same time keep the order they were added in.
    void AddEvent(AnimationEvent e);

private:
    std::vector<AnimationEvent> events_;
};

class AnimatorController : public Object {
    ENGINE_TYPE_NAME("Engine.AnimatorController")
public:
    using Object::Object;
    std::vector<std::shared_ptr<AnimationClip>> animationClips;
};

class Animator : public Component {
    ENGINE_TYPE_NAME("Engine.Animator")
public:
    std::shared_ptr<AnimatorController> runtimeAnimatorController;
    float speed = 1.f;

    // Starts the controller's first clip of that name from its beginning; false when there is none.
    bool Play(std::string_view clipName);
    const AnimationClip* currentClip() const { return clip_.get(); }
    float time() const { return time_; }

    void Update() override;

private:
    void Fire(float from, float to, bool includeFrom);

    std::shared_ptr<AnimationClip> clip_;
    float time_ = 0.f;
    bool atStart_ = false;  // an event at the very start fires on the first step
};

}  // namespace Engine
