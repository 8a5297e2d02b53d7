#include "ui/media/SubtitlesControlClip.h"

#include "engine/media/TimelineKinds.h"

namespace HostFramework {

void SubtitlesControlClip::Read(const nlohmann::json& data) {
    if (auto it = data.find("template"); it != data.end()) template_.Read(*it);
}

Engine::Playable& SubtitlesControlClip::CreatePlayable(Engine::PlayableGraph& graph, Engine::SceneObject*) {
    return graph.Create(std::make_shared<SubtitlesControlBehaviour>(template_));
}

namespace {
[[maybe_unused]] const bool registered = [] {
    Engine::TimelineKinds::RegisterClip<SubtitlesControlClip>();
    return true;
}();
}  // namespace

}  // namespace HostFramework
