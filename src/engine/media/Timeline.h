#pragma once
// Timelines as data: output tracks of timed clips, each clip carrying a clip asset that makes one
// playable (a behaviour) when a director builds its graph, and an optional marker track. A
// ".playable" entry reads as
//   {"tracks": [{"type": "Engine.Timeline.AnimationTrack", "name": "Hero",
//                "clips": [{"name": "Wave", "start": 0, "duration": 2,
//                           "asset": {"type": "Engine.Timeline.AnimationPlayableAsset", ...}}]}],
//    "markers": [{"type": "Engine.Timeline.SignalEmitter", "name": "Boom", "time": 1}]}
// Track and clip-asset kinds are looked up by their type name in TimelineKinds; other layers add
// their own kinds there.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace Engine {

class SceneObject;
class Playable;
class PlayableGraph;

// The per-clip logic a timeline evaluates. `playerData` is the object bound to the clip's track
// (nothing when unbound).
class PlayableBehaviour {
public:
    virtual ~PlayableBehaviour() = default;
    virtual void ProcessFrame(Playable& playable, Object* playerData);
    virtual void OnBehaviourPlay(Playable& playable);
    virtual void OnBehaviourPause(Playable& playable);
};

// One node of a graph: its behaviour, its local time (and the time of the evaluation before) and
// its speed. The root playable's speed scales how fast the director advances.
class Playable {
public:
    explicit Playable(std::shared_ptr<PlayableBehaviour> behaviour = nullptr) : behaviour_(std::move(behaviour)) {}
    PlayableBehaviour* behaviour() const { return behaviour_.get(); }
    double GetTime() const { return time_; }
    double GetPreviousTime() const { return previousTime_; }
    // A new evaluation time; the old one becomes the previous time.
    void SetTime(double t) {
        previousTime_ = time_;
        time_ = t;
    }
    // Starts the local clock at `t` with no step behind it.
    void ResetTime(double t) { previousTime_ = time_ = t; }
    double GetSpeed() const { return speed_; }
    void SetSpeed(double s) { speed_ = s; }
    double GetDuration() const { return duration_; }
    void SetDuration(double d) { duration_ = d; }

private:
    std::shared_ptr<PlayableBehaviour> behaviour_;
    double time_ = 0, previousTime_ = 0, speed_ = 1, duration_ = 0;
};

// Where clip assets resolve their exposed references (the director's reference table).
class ExposedReferenceResolver {
public:
    virtual ~ExposedReferenceResolver() = default;
    virtual Object* GetReferenceValue(const std::string& name) const = 0;
};

// A clip asset's reference to an object of the scene or project, by name in the resolver's table.
template <class T>
struct ExposedReference {
    std::string exposedName;
    // Nothing when no resolver is given, the name is unknown or the object is of another kind.
    T* Resolve(const ExposedReferenceResolver* resolver) const {
        return resolver && !exposedName.empty() ? dynamic_cast<T*>(resolver->GetReferenceValue(exposedName)) : nullptr;
    }
};

// The playables a director built from its timeline: index 0 is the root.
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

// A clip's asset: makes the clip's playable in a graph.
class PlayableAsset : public Object {
    ENGINE_TYPE_NAME("Engine.Timeline.PlayableAsset")
public:
    static constexpr double kDefaultDuration = 5.0;
    // Reads the asset's own members from the clip's "asset" JSON (throws on bad data).
    virtual void Read(const nlohmann::json& data);
    virtual Playable& CreatePlayable(PlayableGraph& graph, SceneObject* owner);
    virtual double duration() const { return kDefaultDuration; }
};

class TimelineClip : public Object {
    ENGINE_TYPE_NAME("Engine.Timeline.TimelineClip")
public:
    using Object::Object;
    const std::string& displayName() const { return name(); }
    double start = 0;
    double duration = 0;
    double end() const { return start + duration; }
    std::shared_ptr<PlayableAsset> asset;  // never null: a clip is read with its asset
};

class TrackAsset : public Object {
    ENGINE_TYPE_NAME("Engine.Timeline.TrackAsset")
public:
    const std::vector<std::shared_ptr<TimelineClip>>& GetClips() const { return clips_; }
    void AddClip(std::shared_ptr<TimelineClip> clip) { clips_.push_back(std::move(clip)); }

private:
    std::vector<std::shared_ptr<TimelineClip>> clips_;
};

class Marker : public Object {
    ENGINE_TYPE_NAME("Engine.Timeline.Marker")
public:
    using Object::Object;
    double time = 0;
    virtual void Read(const nlohmann::json& data);
};

// A marker that raises a named signal when playback passes it.
class SignalEmitter : public Marker {
    ENGINE_TYPE_NAME("Engine.Timeline.SignalEmitter")
public:
    using Marker::Marker;
    std::string signal;
    void Read(const nlohmann::json& data) override;
};

class MarkerTrack : public TrackAsset {
    ENGINE_TYPE_NAME("Engine.Timeline.MarkerTrack")
public:
    const std::vector<std::shared_ptr<Marker>>& GetMarkers() const { return markers_; }
    void AddMarker(std::shared_ptr<Marker> m) { markers_.push_back(std::move(m)); }

private:
    std::vector<std::shared_ptr<Marker>> markers_;
};

// One output of a timeline: the stream named after its track.
class PlayableBinding : public Object {
    ENGINE_TYPE_NAME("Engine.Timeline.PlayableBinding")
public:
    PlayableBinding(std::string streamName, TrackAsset* source) : Object(std::move(streamName)), sourceObject(source) {}
    const std::string& streamName() const { return name(); }
    Ref<TrackAsset> sourceObject;
};

// A ".playable" entry read into its tracks. Throws on malformed data (unknown kinds included).
class TimelineAsset : public Asset {
    ENGINE_ASSET_KIND("Engine.TimelineAsset")
public:
    TimelineAsset(std::string name, const nlohmann::json& data);
    const std::vector<std::shared_ptr<TrackAsset>>& GetOutputTracks() const { return tracks_; }
    // Nothing when the timeline has no marker track.
    MarkerTrack* markerTrack() const { return markers_.get(); }
    // One output per output track, in track order.
    const std::vector<std::shared_ptr<PlayableBinding>>& outputs() const { return outputs_; }
    // The end of the last clip.
    double duration() const;

private:
    std::vector<std::shared_ptr<TrackAsset>> tracks_;
    std::shared_ptr<MarkerTrack> markers_;
    std::vector<std::shared_ptr<PlayableBinding>> outputs_;
};

// The registry of track, clip-asset and marker kinds by type name.
class TimelineKinds {
public:
    using TrackFactory = std::function<std::shared_ptr<TrackAsset>()>;
    using ClipFactory = std::function<std::shared_ptr<PlayableAsset>()>;
    using MarkerFactory = std::function<std::shared_ptr<Marker>()>;

    template <class T>
    static void RegisterTrack() {
        AddTrack(std::string(T::StaticTypeName), [] { return std::make_shared<T>(); });
    }
    template <class T>
    static void RegisterClip() {
        AddClip(std::string(T::StaticTypeName), [] { return std::make_shared<T>(); });
    }
    static void AddTrack(const std::string& type, TrackFactory f);
    static void AddClip(const std::string& type, ClipFactory f);
    static void AddMarker(const std::string& type, MarkerFactory f);
    // Nothing for an unknown kind.
    static std::shared_ptr<TrackAsset> MakeTrack(std::string_view type);
    static std::shared_ptr<PlayableAsset> MakeClip(std::string_view type);
    static std::shared_ptr<Marker> MakeMarker(std::string_view type);
};

}  // namespace Engine
