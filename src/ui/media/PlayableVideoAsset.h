#pragma once
// A video clip on a timeline: its video (an exposed reference resolved through the playing graph)
// and an offset added to the clip-local time. Its length is that of the video last resolved.
//   {"type": "HostFramework.PlayableVideoAsset", "Clip": "<exposed name>", "Offset": 0.5}
#include "engine/assets/VideoClip.h"
#include "engine/media/ExposedReference.h"
#include "engine/media/Playable.h"
#include "engine/media/PlayableAsset.h"
#include "engine/media/PlayableGraph.h"

namespace HostFramework {

class PlayableVideoAsset : public Engine::PlayableAsset {
    ENGINE_TYPE_NAME("HostFramework.PlayableVideoAsset")
public:
    Engine::ExposedReference<Engine::VideoClip> Clip;
    float Offset = 0.f;

    void Read(const nlohmann::json& data) override;
    Engine::Playable& CreatePlayable(Engine::PlayableGraph& graph, Engine::SceneObject* owner) override;
    double duration() const override { return _duration > 0 ? _duration : kDefaultDuration; }

private:
    double _duration = 0;
};

}  // namespace HostFramework
