#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace Engine {

class Tween;

// The playing top-level tweens of one runtime.
class Tweens {
public:
    void Add(std::shared_ptr<Tween> t);
    // One frame: every tween made before this frame moves by dt; ended ones leave the list.
    void Advance(double dt, int64_t frame);
    size_t playingCount() const { return playing_.size(); }
    void Clear() { playing_.clear(); }

private:
    std::vector<std::shared_ptr<Tween>> playing_;
};

}  // namespace Engine
