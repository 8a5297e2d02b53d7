#pragma once
// A curve of (time, value) keys joined by straight lines, constant before the first key and after
// the last.
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace Engine {

class AnimationCurve {
public:
    struct Keyframe {
        float time = 0.f;
        float value = 0.f;
    };

    AnimationCurve() = default;
    // Keys are kept sorted by time.
    explicit AnimationCurve(std::vector<Keyframe> keys);
    // A curve holding `value` from time `from` to time `to`.
    static AnimationCurve Constant(float from, float to, float value);
    // From [[time, value], ...].
    static AnimationCurve FromJson(const nlohmann::json& keys);

    float Evaluate(float time) const;  // 0 for a curve without keys
    // The time of the last key; an argument error for a curve without keys.
    float LastKeyTime() const;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace Engine
