#include "engine/media/Director.h"

#include <cmath>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Types.h"

namespace Engine {

namespace {
// A clip's step that throws (a track bound to the wrong kind of object) is logged as an error and
// does not stop the other clips.
template <class Fn>
void Step(Fn&& fn) {
    Guard(std::forward<Fn>(fn), [](std::string_view what) { Log::Error(what); });
}
}  // namespace

Director::Director() = default;
Director::~Director() = default;

TimelineAsset* Director::timeline() const { return dynamic_cast<TimelineAsset*>(playableAsset.get()); }

double Director::duration() const {
    auto* t = timeline();
    return t ? t->duration() : 0.0;
}

void Director::BuildGraph() {
    graph_ = std::make_unique<PlayableGraph>(this);
    nodes_.clear();
    lastEvaluated_ = time;
    auto* t = timeline();
    graphTimeline_ = t ? t->liveness() : nullptr;
    if (!t) return;
    for (auto& track : t->GetOutputTracks())
        for (auto& clip : track->GetClips()) {
            Playable& p = clip->asset->CreatePlayable(*graph_, gameObject());
            p.SetDuration(clip->duration);
            nodes_.push_back({clip.get(), track.get(), &p});
        }
}

void Director::EnsureGraph() {
    auto* t = timeline();
    const std::shared_ptr<Object::Liveness> live = t ? t->liveness() : nullptr;
    if (graph_ && graphTimeline_ == live) return;
    // Another timeline was set: the clips of the old one that are being played get their pause step.
    // Not those of an unloaded one (EvaluateClips drops its nodes: they point into freed clips).
    if (state_ == PlayState::Playing && (!graphTimeline_ || graphTimeline_->alive))
        for (auto& n : nodes_)
            if (n.active) Step([&] { n.playable->behaviour()->OnBehaviourPause(*n.playable); });
    BuildGraph();
}

void Director::Play() {
    EnsureGraph();
    if (state_ == PlayState::Playing) return;
    state_ = PlayState::Playing;
    for (auto& n : nodes_)
        if (n.active) Step([&] { n.playable->behaviour()->OnBehaviourPlay(*n.playable); });
}

void Director::Pause() {
    if (state_ == PlayState::Paused) return;
    state_ = PlayState::Paused;
    for (auto& n : nodes_)
        if (n.active) Step([&] { n.playable->behaviour()->OnBehaviourPause(*n.playable); });
}

void Director::Stop() {
    state_ = PlayState::Paused;
    for (auto& n : nodes_)
        if (n.active) Step([&] { n.playable->behaviour()->OnBehaviourPause(*n.playable); });
    nodes_.clear();
    graph_.reset();
    time = 0;
}

void Director::Evaluate() {
    EnsureGraph();
    EvaluateClips();
}

void Director::EvaluateClips() {
    // A graph built from an unloaded timeline points into freed clips.
    if (graphTimeline_ && !graphTimeline_->alive) {
        nodes_.clear();
        graphTimeline_.reset();
    }
    for (auto& n : nodes_) {
        const TimelineClip& c = *n.clip;
        const bool inside = time >= c.start && time < c.end();
        Playable& p = *n.playable;
        if (!inside) {
            if (n.active) {
                n.active = false;
                Step([&] { p.behaviour()->OnBehaviourPause(p); });
            }
            continue;
        }
        p.ResetTime(lastEvaluated_ - c.start);
        p.SetTime(time - c.start);
        if (!n.active) {
            n.active = true;
            if (state_ == PlayState::Playing)
                Step([&] { p.behaviour()->OnBehaviourPlay(p); });
        }
        Object* bound = GetGenericBinding(n.track);
        Step([&] { p.behaviour()->ProcessFrame(p, bound); });
    }
    lastEvaluated_ = time;
}

void Director::Start() {
    if (playOnAwake && timeline()) Play();
}

void Director::Update() {
    if (state_ != PlayState::Playing || !graph_) return;
    time += Runtime::Current().clock().deltaTime * graph_->GetRootPlayable(0).GetSpeed();
    const double end = duration();
    if (time >= end) {
        switch (wrapMode) {
            case DirectorWrapMode::Loop:
                time = end > 0 ? std::fmod(time, end) : 0;
                lastEvaluated_ = time;
                break;
            case DirectorWrapMode::Hold:
                time = end;
                break;
            case DirectorWrapMode::None:
                EvaluateClips();
                Stop();
                return;
        }
    }
    EvaluateClips();
}

void Director::OnDestroy() { Stop(); }

void Director::SetGenericBinding(TrackAsset* track, Object* value) {
    for (auto& [t, v] : bindings_)
        if (t.raw() == track) {
            v = Ref<Object>(value);
            return;
        }
    bindings_.emplace_back(Ref<TrackAsset>(track), Ref<Object>(value));
}

Object* Director::GetGenericBinding(TrackAsset* track) const {
    if (!track) return nullptr;
    for (auto& [t, v] : bindings_)
        if (t.raw() == track && t) return v.get();
    auto it = namedBindings_.find(track->name());
    return it == namedBindings_.end() ? nullptr : it->second.get();
}

Object* Director::GetReferenceValue(const std::string& name) const {
    auto it = references_.find(name);
    if (it == references_.end()) return nullptr;
    if (it->second.object) return it->second.object.get();
    return it->second.link.get();
}

namespace {

DirectorWrapMode WrapModeOf(const std::string& s) {
    if (s == "Hold") return DirectorWrapMode::Hold;
    if (s == "Loop") return DirectorWrapMode::Loop;
    if (s == "None") return DirectorWrapMode::None;
    throw ArgumentError("unknown wrap mode '" + s + "'");
}

const bool registered = [] {
    Types::Register<Director>("Engine.Director")
        .Field("playOnAwake", &Director::playOnAwake)
        .Field("playableAsset",
               [](Component& c, const nlohmann::json& v, const FieldContext&) {
                   static_cast<Director&>(c).playableAsset = AssetLink<Asset>::FromJson(v);
               })
        .Field("wrapMode",
               [](Component& c, const nlohmann::json& v, const FieldContext&) {
                   static_cast<Director&>(c).wrapMode = WrapModeOf(v.get<std::string>());
               })
        .Field("bindings",
               [](Component& c, const nlohmann::json& v, const FieldContext& ctx) {
                   for (auto& [track, target] : v.items()) static_cast<Director&>(c).SetBindingByName(track, ctx.Resolve(target));
               })
        .Field("references", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            for (auto& [name, link] : v.items()) static_cast<Director&>(c).SetReferenceLink(name, AssetLink<Asset>::FromJson(link));
        });
    return true;
}();

}  // namespace

}  // namespace Engine
