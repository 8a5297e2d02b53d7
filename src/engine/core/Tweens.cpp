#include "engine/core/Tweens.h"

#include <utility>

#include "engine/core/Tween.h"

namespace Engine {

void Tweens::Add(std::shared_ptr<Tween> t) { playing_.push_back(std::move(t)); }

void Tweens::Advance(double dt, int64_t frame) {
    // Tweens added by callbacks wait for the next frame; the list only shrinks in place.
    const size_t n = playing_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween* t = playing_[i].get();
        if (t->nested() || t->createdFrame() >= frame) continue;
        std::shared_ptr<Tween> keep = playing_[i];
        keep->Step(dt);
    }
    std::erase_if(playing_, [](const std::shared_ptr<Tween>& t) { return t->nested() || !t->running(); });
}

}  // namespace Engine
