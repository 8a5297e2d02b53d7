#pragma once
// The component that plays a timeline: it builds a graph with one playable per clip, advances its
// time on the scaled frame clock while playing (times the root playable's speed) and evaluates the
// clips each frame: a clip whose range holds the time gets its per-frame step with its track's bound
// object; a clip that stops being played gets its pause step. Scripts may set the time and evaluate
// while paused (scrubbing). Data fields:
//   "playableAsset": asset link, "playOnAwake": bool, "wrapMode": "None" | "Hold" | "Loop",
//   "bindings": {"<track name>": {"ref": ...}}, "references": {"<name>": asset link}
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetLink.h"
#include "engine/core/Component.h"
#include "engine/media/ExposedReference.h"
#include "engine/media/Playable.h"
#include "engine/media/PlayableGraph.h"
#include "engine/media/TimelineAsset.h"
#include "engine/media/TimelineClip.h"
#include "engine/media/TrackAsset.h"

namespace Engine {

enum class PlayState { Paused = 0, Playing = 1 };
enum class DirectorWrapMode { Hold, Loop, None };

class Director : public Component, public ExposedReferenceResolver {
    ENGINE_TYPE_NAME("Engine.Director")
public:
    Director();
    ~Director() override;

    // Any asset; only a timeline plays.
    AssetLink<Asset> playableAsset;
    bool playOnAwake = true;
    DirectorWrapMode wrapMode = DirectorWrapMode::None;
    double time = 0;

    PlayState state() const { return state_; }
    // The timeline's length (0 without a timeline).
    double duration() const;
    // Builds the graph when there is none (or it is for another timeline) and plays from the current time.
    void Play();
    // Holds the time; clips being played get their pause step.
    void Pause();
    // Pause steps, then the graph is dropped and the time goes back to 0.
    void Stop();
    // Evaluates the clips at the current time (building the graph as Play does).
    void Evaluate();
    // The graph while one is built; nothing before the first Play or Evaluate and after Stop.
    PlayableGraph* playableGraph() const { return graph_.get(); }

    // The object a track drives; a binding set here wins over one given by track name in data.
    void SetGenericBinding(TrackAsset* track, Object* value);
    Object* GetGenericBinding(TrackAsset* track) const;
    void SetBindingByName(const std::string& trackName, Object* value) { namedBindings_[trackName] = Ref<Object>(value); }

    // The exposed references clip assets resolve: an object, or an asset link resolved when first asked.
    void SetReferenceValue(const std::string& name, Object* value) { references_[name] = {Ref<Object>(value), {}}; }
    void SetReferenceLink(const std::string& name, AssetLink<Asset> link) { references_[name] = {{}, std::move(link)}; }
    Object* GetReferenceValue(const std::string& name) const override;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct ClipNode {
        const TimelineClip* clip;
        TrackAsset* track;
        Playable* playable;
        bool active = false;
    };
    TimelineAsset* timeline() const;
    void BuildGraph();
    // Builds the graph when there is none or it was built from another timeline than the one set.
    void EnsureGraph();
    void EvaluateClips();

    PlayState state_ = PlayState::Paused;
    std::unique_ptr<PlayableGraph> graph_;
    std::shared_ptr<Object::Liveness> graphTimeline_;  // the timeline the graph was built from
    std::vector<ClipNode> nodes_;
    double lastEvaluated_ = 0;
    std::vector<std::pair<Ref<TrackAsset>, Ref<Object>>> bindings_;
    std::map<std::string, Ref<Object>, std::less<>> namedBindings_;
    struct Reference {
        Ref<Object> object;
        AssetLink<Asset> link;
    };
    std::map<std::string, Reference, std::less<>> references_;
};

}  // namespace Engine
