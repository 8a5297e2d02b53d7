#include "engine/media/PlayableAsset.h"

namespace Engine {

void PlayableAsset::Read(const nlohmann::json&) {}

Playable& PlayableAsset::CreatePlayable(PlayableGraph& graph, SceneObject*) {
    return graph.Create(std::make_shared<PlayableBehaviour>());
}

}  // namespace Engine
