#include "engine/media/PlayableGraph.h"

#include <string>

namespace Engine {

PlayableGraph::PlayableGraph(const ExposedReferenceResolver* resolver) : resolver_(resolver) { playables_.emplace_back(); }

Playable& PlayableGraph::Create(std::shared_ptr<PlayableBehaviour> behaviour) {
    return playables_.emplace_back(std::move(behaviour));
}

Playable& PlayableGraph::GetRootPlayable(int index) {
    if (index != 0) throw ArgumentError("root playable index " + std::to_string(index) + " out of range");
    return playables_.front();
}

}  // namespace Engine
