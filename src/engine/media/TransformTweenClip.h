#pragma once
// Transform tweens on a timeline: over its clip, the bound object moves, turns and scales from one
// pose to another, linearly in clip time.
//   {"type": "Engine.Timeline.TransformTweenClip", "from": {"position": [0,0,0], "rotation": [0,0,0],
//    "scale": [1,1,1]}, "to": {...}}   (rotation as Euler angles in degrees; missing parts stay put)
#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/media/Playable.h"
#include "engine/media/PlayableAsset.h"
#include "engine/media/PlayableGraph.h"
#include "engine/media/TrackAsset.h"

namespace Engine {

class TransformTweenTrack : public TrackAsset {
    ENGINE_TYPE_NAME("Engine.Timeline.TransformTweenTrack")
};

struct TweenPose {
    std::optional<glm::vec3> position;
    std::optional<glm::quat> rotation;
    std::optional<glm::vec3> scale;
};

class TransformTweenClip : public PlayableAsset {
    ENGINE_TYPE_NAME("Engine.Timeline.TransformTweenClip")
public:
    TweenPose from, to;
    void Read(const nlohmann::json& data) override;
    Playable& CreatePlayable(PlayableGraph& graph, SceneObject* owner) override;
};

}  // namespace Engine
