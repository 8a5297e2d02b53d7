#pragma once
// A clip's asset: makes the clip's playable in a graph. Clip-asset kinds register in TimelineKinds.
#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/media/PlayableGraph.h"

namespace Engine {

class SceneObject;

class PlayableAsset : public Object {
    ENGINE_TYPE_NAME("Engine.Timeline.PlayableAsset")
public:
    static constexpr double kDefaultDuration = 5.0;
    // Reads the asset's own members from the clip's "asset" JSON (throws on bad data).
    virtual void Read(const nlohmann::json& data);
    virtual Playable& CreatePlayable(PlayableGraph& graph, SceneObject* owner);
    virtual double duration() const { return kDefaultDuration; }
};

}  // namespace Engine
