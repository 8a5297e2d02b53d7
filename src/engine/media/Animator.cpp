#include "engine/media/Animator.h"

#include <algorithm>

#include "engine/core/Guard.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"

namespace Engine {

void AnimationClip::AddEvent(AnimationEvent e) {
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time, [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(at, std::move(e));
}

bool Animator::Play(std::string_view clipName) {
    if (!runtimeAnimatorController) return false;
    for (auto& c : runtimeAnimatorController->animationClips) {
        if (c && c->name() == clipName) {
            clip_ = c;
            time_ = 0.f;
            atStart_ = true;
            return true;
        }
    }
    return false;
}

void Animator::Fire(float from, float to, bool includeFrom) {
    // Keep the clip alive while its events run: a handler may play another one.
    const std::shared_ptr<AnimationClip> clip = clip_;
    const size_t count = clip->events().size();
    for (size_t i = 0; i < count && i < clip->events().size(); ++i) {
        const AnimationEvent e = clip->events()[i];
        if (e.time > to) break;
        if (e.time < from || (e.time == from && !includeFrom)) continue;
        SceneObject* obj = gameObject();
        for (size_t k = 0; obj && !obj->IsDestroyed() && k < obj->components().size(); ++k) {
            Component* c = obj->components()[k].get();
            if (!c->IsDestroyed()) Guard([&] { c->ReceiveMessage(e.functionName, e.stringParameter); });
        }
        if (clip_ != clip) return;
    }
}

void Animator::Update() {
    if (!clip_) return;
    const float step = float(Runtime::Current().clock().deltaTime) * speed;
    float from = time_;
    float to = time_ + step;
    const bool first = std::exchange(atStart_, false);
    const std::shared_ptr<AnimationClip> clip = clip_;
    if (to >= clip->length && clip->loop && clip->length > 0.f) {
        Fire(from, clip->length, first);
        if (clip_ != clip) return;  // a handler started another clip
        to -= clip->length;
        from = 0.f;
        Fire(from, to, true);
    } else {
        to = std::min(to, clip->length);
        if (to > from || first) Fire(from, to, first);
        if (clip_ != clip) return;
    }
    time_ = to;
}

namespace {
const bool registered = [] {
    Types::Register<Animator>("Engine.Animator");
    return true;
}();
}  // namespace

}  // namespace Engine
