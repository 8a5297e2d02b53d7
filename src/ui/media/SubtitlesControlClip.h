#pragma once
// A subtitle clip: its behaviour's template, copied into each playable made from it. The timeline
// neither blends, loops, speeds up, extrapolates nor trims these clips.
//   {"type": "HostFramework.SubtitlesControlClip", "template": {"SubtitlesIndex": 0, "subSp": <asset link>}}
#include "engine/media/Playable.h"
#include "engine/media/PlayableAsset.h"
#include "engine/media/PlayableGraph.h"
#include "ui/media/SubtitlesControlBehaviour.h"

namespace HostFramework {

class SubtitlesControlClip : public Engine::PlayableAsset {
    ENGINE_TYPE_NAME("HostFramework.SubtitlesControlClip")
public:
    SubtitlesControlBehaviour template_;

    void Read(const nlohmann::json& data) override;
    Engine::Playable& CreatePlayable(Engine::PlayableGraph& graph, Engine::SceneObject* owner) override;
};

}  // namespace HostFramework
