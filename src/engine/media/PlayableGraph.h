#pragma once
// The playables a director built from its timeline: index 0 is the root.
#include <deque>
#include <memory>

#include "engine/media/ExposedReference.h"
#include "engine/media/Playable.h"

namespace Engine {

class PlayableGraph {
public:
    explicit PlayableGraph(const ExposedReferenceResolver* resolver);
    const ExposedReferenceResolver* GetResolver() const { return resolver_; }
    Playable& Create(std::shared_ptr<PlayableBehaviour> behaviour);
    // Throws ArgumentError for any index but 0.
    Playable& GetRootPlayable(int index);

private:
    const ExposedReferenceResolver* resolver_;
    std::deque<Playable> playables_;  // stable addresses; [0] is the root
};

}  // namespace Engine
