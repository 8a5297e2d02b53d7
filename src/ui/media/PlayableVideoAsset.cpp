#include "ui/media/PlayableVideoAsset.h"

#include "engine/media/TimelineKinds.h"
#include "lua/Class.h"
#include "ui/media/PlayableVideoBehaviour.h"

namespace HostFramework {

void PlayableVideoAsset::Read(const nlohmann::json& data) {
    Clip.exposedName = data.value("Clip", std::string());
    Offset = data.value("Offset", 0.f);
}

Engine::Playable& PlayableVideoAsset::CreatePlayable(Engine::PlayableGraph& graph, Engine::SceneObject*) {
    auto behaviour = std::make_shared<PlayableVideoBehaviour>();
    Engine::VideoClip* video = Clip.Resolve(graph.GetResolver());
    behaviour->Clip = Engine::Ref<Engine::VideoClip>(video);
    behaviour->Offset = Offset;
    _duration = video ? video->length() : 0.0;
    return graph.Create(std::move(behaviour));
}

namespace {
[[maybe_unused]] const bool registered = [] {
    Engine::TimelineKinds::RegisterClip<PlayableVideoAsset>();
    return true;
}();
Lua::Registration reg([] {
    Lua::Class<PlayableVideoAsset>("HostFramework.PlayableVideoAsset")
        .Base<Engine::PlayableAsset>()
        .Property("Offset", &PlayableVideoAsset::Offset)
        .Property("duration", [](PlayableVideoAsset& a) { return a.duration(); });
});
}  // namespace

}  // namespace HostFramework
