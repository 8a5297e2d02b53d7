#include "engine/media/TransformTweenClip.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/media/TimelineKinds.h"
#include "engine/util/VectorColorJson.h"

namespace Engine {

namespace {

std::optional<glm::vec3> PoseVec3(const nlohmann::json& pose, const char* key) {
    auto it = pose.find(key);
    if (it == pose.end()) return std::nullopt;
    if (!it->is_array() || it->size() != 3) throw ArgumentError(std::string("tween ") + key + " is not three numbers");
    return ReadVec3(*it);
}

TweenPose ReadPose(const nlohmann::json& data, const char* key) {
    TweenPose p;
    auto it = data.find(key);
    if (it == data.end()) return p;
    p.position = PoseVec3(*it, "position");
    if (auto e = PoseVec3(*it, "rotation")) p.rotation = EulerDegrees(*e);
    p.scale = PoseVec3(*it, "scale");
    return p;
}

class TweenBehaviour : public PlayableBehaviour {
public:
    TweenBehaviour(const TweenPose& from, const TweenPose& to) : from_(from), to_(to) {}
    void ProcessFrame(Playable& playable, Object* playerData) override {
        SceneObject* target = dynamic_cast<SceneObject*>(playerData);
        if (auto* c = dynamic_cast<Component*>(playerData)) target = c->gameObject();
        if (!target) return;
        const double d = playable.GetDuration();
        const float t = d > 0 ? float(std::clamp(playable.GetTime() / d, 0.0, 1.0)) : 1.f;
        if (from_.position && to_.position) target->localPosition = glm::mix(*from_.position, *to_.position, t);
        if (from_.rotation && to_.rotation) target->localRotation = glm::slerp(*from_.rotation, *to_.rotation, t);
        if (from_.scale && to_.scale) target->localScale = glm::mix(*from_.scale, *to_.scale, t);
    }

private:
    TweenPose from_, to_;
};

}  // namespace

void TransformTweenClip::Read(const nlohmann::json& data) {
    from = ReadPose(data, "from");
    to = ReadPose(data, "to");
}

Playable& TransformTweenClip::CreatePlayable(PlayableGraph& graph, SceneObject*) {
    return graph.Create(std::make_shared<TweenBehaviour>(from, to));
}

namespace {
[[maybe_unused]] const bool registered = [] {
    TimelineKinds::RegisterTrack<TransformTweenTrack>();
    TimelineKinds::RegisterClip<TransformTweenClip>();
    return true;
}();
}  // namespace

}  // namespace Engine
