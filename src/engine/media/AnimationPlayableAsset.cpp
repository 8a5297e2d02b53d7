#include "engine/media/AnimationPlayableAsset.h"

#include "engine/media/Animator.h"
#include "engine/media/TimelineKinds.h"

namespace Engine {

namespace {
class AnimationBehaviour : public PlayableBehaviour {
public:
    explicit AnimationBehaviour(std::string clip) : clip_(std::move(clip)) {}
    void ProcessFrame(Playable&, Object* playerData) override {
        auto* animator = dynamic_cast<Animator*>(playerData);
        if (!animator) return;
        const AnimationClip* current = animator->currentClip();
        if (!current || current->name() != clip_) animator->Play(clip_);
    }

private:
    std::string clip_;
};
}  // namespace

void AnimationPlayableAsset::Read(const nlohmann::json& data) { clip = data.value("clip", std::string()); }

Playable& AnimationPlayableAsset::CreatePlayable(PlayableGraph& graph, SceneObject*) {
    return graph.Create(std::make_shared<AnimationBehaviour>(clip));
}

namespace {
[[maybe_unused]] const bool registered = [] {
    TimelineKinds::RegisterTrack<AnimationTrack>();
    TimelineKinds::RegisterClip<AnimationPlayableAsset>();
    return true;
}();
}  // namespace

}  // namespace Engine
