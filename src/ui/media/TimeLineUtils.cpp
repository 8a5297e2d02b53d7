#include "ui/media/TimeLineUtils.h"

#include "engine/core/SceneObject.h"
#include "lua/Class.h"
#include "lua/ValueTypes.h"

namespace HostFramework {

namespace {

Engine::Director& DirectorOf(Engine::Director* director) {
    if (!director) throw Engine::NullReference("TimeLineUtils: no director");
    return *director;
}

Engine::TimelineAsset& TimelineOf(Engine::Director* director) {
    Engine::Asset* asset = DirectorOf(director).playableAsset.get();
    if (!asset) throw Engine::NullReference("TimeLineUtils: director " + director->gameObject()->name() + " has no playable asset");
    auto* timeline = dynamic_cast<Engine::TimelineAsset*>(asset);
    if (!timeline) throw Engine::InvalidCast("TimeLineUtils: " + asset->name() + " is not a timeline");
    return *timeline;
}

Engine::TimelineClip* FindClip(Engine::Director* director, const std::string& trackName, const std::string& clipName) {
    Engine::TrackAsset* track = TimeLineUtils::GetTrackAsset(director, trackName);
    if (!track) throw Engine::NullReference("TimeLineUtils: no track " + trackName);
    for (auto& c : track->GetClips())
        if (c->displayName() == clipName) return c.get();
    return nullptr;
}

}  // namespace

Engine::TrackAsset* TimeLineUtils::GetTrackAsset(Engine::Director* director, const std::string& trackName) {
    for (auto& t : TimelineOf(director).GetOutputTracks())
        if (t->name() == trackName) return t.get();
    return nullptr;
}

Engine::AnimationPlayableAsset* TimeLineUtils::GetPlayableAsset(Engine::Director* director, const std::string& trackName,
                                                                const std::string& clipName,
                                                                Engine::TimelineClip*& timelineClip) {
    timelineClip = FindClip(director, trackName, clipName);
    return timelineClip ? dynamic_cast<Engine::AnimationPlayableAsset*>(timelineClip->asset.get()) : nullptr;
}

Engine::TransformTweenClip* TimeLineUtils::GetTransformClip(Engine::Director* director, const std::string& trackName,
                                                            const std::string& clipName) {
    Engine::TimelineClip* clip = FindClip(director, trackName, clipName);
    return clip ? dynamic_cast<Engine::TransformTweenClip*>(clip->asset.get()) : nullptr;
}

std::map<std::string, std::shared_ptr<Engine::PlayableBinding>> TimeLineUtils::GetPlayableBindDict(Engine::Director* director) {
    std::map<std::string, std::shared_ptr<Engine::PlayableBinding>> out;
    for (auto& b : TimelineOf(director).outputs()) out.emplace(b->streamName(), b);
    return out;
}

std::map<std::string, Engine::SignalEmitter*> TimeLineUtils::GetSignalEmitters(Engine::Director* director) {
    Engine::MarkerTrack* markers = TimelineOf(director).markerTrack();
    if (!markers) throw Engine::NullReference("TimeLineUtils: the timeline has no marker track");
    std::map<std::string, Engine::SignalEmitter*> out;
    for (auto& m : markers->GetMarkers()) {
        auto* emitter = dynamic_cast<Engine::SignalEmitter*>(m.get());
        if (!emitter) throw Engine::InvalidCast("TimeLineUtils: marker " + m->name() + " is not a signal emitter");
        out[emitter->name()] = emitter;
    }
    return out;
}

void TimeLineUtils::SetTimeLineSpeed(Engine::Director* director, double speed) {
    Engine::PlayableGraph* graph = DirectorOf(director).playableGraph();
    if (!graph) throw Engine::NullReference("TimeLineUtils: director " + director->gameObject()->name() + " has no playing graph");
    graph->GetRootPlayable(0).SetSpeed(speed);
}

int TimeLineUtils::GetDirectorState(Engine::Director* director) { return int(DirectorOf(director).state()); }

namespace {
Lua::Registration reg([] {
    using T = TimeLineUtils;
    Lua::StaticClass("HostFramework.TimeLineUtils")
        .Static("GetTrackAsset", &T::GetTrackAsset)
        .Static("GetPlayableAsset",
                [](Engine::Director* d, const std::string& track, const std::string& clip, Lua::Out<Engine::TimelineClip*>& timelineClip) {
                    return T::GetPlayableAsset(d, track, clip, *timelineClip);
                })
        .Static("GetTransformClip", &T::GetTransformClip)
        .Static("GetPlayableBindDict", &T::GetPlayableBindDict)
        .Static("GetSignalEmitters", &T::GetSignalEmitters)
        .Static("SetTimeLineSpeed", &T::SetTimeLineSpeed)
        .Static("GetDirectorState", &T::GetDirectorState);
});
}  // namespace

}  // namespace HostFramework
