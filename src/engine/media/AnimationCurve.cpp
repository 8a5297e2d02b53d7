#include "engine/media/AnimationCurve.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace Engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Constant(float from, float to, float value) {
    return AnimationCurve({{from, value}, {to, value}});
}

AnimationCurve AnimationCurve::FromJson(const nlohmann::json& keys) {
    if (!keys.is_array()) throw ArgumentError("a curve is a list of [time, value] keys");
    std::vector<Keyframe> out;
    out.reserve(keys.size());
    for (auto& k : keys) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
            throw ArgumentError("a curve key is [time, value]");
        out.push_back({k[0].get<float>(), k[1].get<float>()});
    }
    return AnimationCurve(std::move(out));
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.f;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    auto after = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *after;
    const Keyframe& a = *(after - 1);
    const float span = b.time - a.time;
    if (span <= 0.f) return b.value;
    return a.value + (b.value - a.value) * ((time - a.time) / span);
}

float AnimationCurve::LastKeyTime() const {
    if (keys_.empty()) throw ArgumentError("Index was outside the bounds of the array.");
    return keys_.back().time;
}

}  // namespace Engine
