#pragma once
// Animation clips on a timeline: a clip asset naming the animation its track's bound animator plays
// while the clip is being played.
#include <string>

#include "engine/media/Playable.h"
#include "engine/media/PlayableAsset.h"
#include "engine/media/PlayableGraph.h"
#include "engine/media/TrackAsset.h"

namespace Engine {

class AnimationTrack : public TrackAsset {
    ENGINE_TYPE_NAME("Engine.Timeline.AnimationTrack")
};

// {"type": "Engine.Timeline.AnimationPlayableAsset", "clip": "Wave"}
class AnimationPlayableAsset : public PlayableAsset {
    ENGINE_TYPE_NAME("Engine.Timeline.AnimationPlayableAsset")
public:
    std::string clip;
    void Read(const nlohmann::json& data) override;
    Playable& CreatePlayable(PlayableGraph& graph, SceneObject* owner) override;
};

}  // namespace Engine
