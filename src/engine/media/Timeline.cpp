#include "engine/media/Timeline.h"

#include <algorithm>
#include <mutex>

#include "engine/assets/AssetMakers.h"

namespace Engine {

void PlayableBehaviour::ProcessFrame(Playable&, Object*) {}
void PlayableBehaviour::OnBehaviourPlay(Playable&) {}
void PlayableBehaviour::OnBehaviourPause(Playable&) {}

PlayableGraph::PlayableGraph(const ExposedReferenceResolver* resolver) : resolver_(resolver) { playables_.emplace_back(); }

Playable& PlayableGraph::Create(std::shared_ptr<PlayableBehaviour> behaviour) {
    return playables_.emplace_back(std::move(behaviour));
}

Playable& PlayableGraph::GetRootPlayable(int index) {
    if (index != 0) throw ArgumentError("root playable index " + std::to_string(index) + " out of range");
    return playables_.front();
}

void PlayableAsset::Read(const nlohmann::json&) {}

Playable& PlayableAsset::CreatePlayable(PlayableGraph& graph, SceneObject*) {
    return graph.Create(std::make_shared<PlayableBehaviour>());
}

void Marker::Read(const nlohmann::json& data) { time = data.value("time", 0.0); }

void SignalEmitter::Read(const nlohmann::json& data) {
    Marker::Read(data);
    signal = data.value("signal", std::string());
}

namespace {

struct KindTable {
    std::mutex mutex;  // bundles may be read off the main thread
    std::map<std::string, TimelineKinds::TrackFactory, std::less<>> tracks;
    std::map<std::string, TimelineKinds::ClipFactory, std::less<>> clips;
    std::map<std::string, TimelineKinds::MarkerFactory, std::less<>> markers;
};
KindTable& Kinds() {
    static KindTable t;
    return t;
}

template <class Map>
auto Make(Map& map, std::string_view type) -> decltype(map.begin()->second()) {
    std::function<decltype(map.begin()->second())()> f;
    {
        std::lock_guard lock(Kinds().mutex);
        auto it = map.find(type);
        if (it == map.end()) return nullptr;
        f = it->second;
    }
    return f();
}

const nlohmann::json& Array(const nlohmann::json& j, const char* key) {
    static const nlohmann::json empty = nlohmann::json::array();
    auto it = j.find(key);
    if (it == j.end()) return empty;
    if (!it->is_array()) throw ArgumentError(std::string("timeline member '") + key + "' is not an array");
    return *it;
}

std::string TypeOf(const nlohmann::json& j) {
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) throw ArgumentError("timeline entry without a type");
    return t->get<std::string>();
}

std::shared_ptr<TimelineClip> ReadClip(const nlohmann::json& c) {
    auto clip = std::make_shared<TimelineClip>(c.value("name", std::string()));
    clip->start = c.value("start", 0.0);
    clip->duration = c.value("duration", 0.0);
    if (!(clip->start >= 0) || !(clip->duration >= 0)) throw ArgumentError("clip '" + clip->name() + "' has a negative time");
    const nlohmann::json& a = c.at("asset");
    const std::string type = TypeOf(a);
    clip->asset = TimelineKinds::MakeClip(type);
    if (!clip->asset) throw ArgumentError("unknown clip asset kind '" + type + "'");
    clip->asset->setName(clip->name());
    clip->asset->Read(a);
    return clip;
}

}  // namespace

ENGINE_DEFINE_ASSET_KIND(TimelineAsset, "Engine.TimelineAsset", Asset)

TimelineAsset::TimelineAsset(std::string name, const nlohmann::json& data) : Asset(std::move(name)) {
    if (!data.is_object()) throw ArgumentError("timeline is not a JSON object");
    for (auto& t : Array(data, "tracks")) {
        const std::string type = TypeOf(t);
        auto track = TimelineKinds::MakeTrack(type);
        if (!track) throw ArgumentError("unknown track kind '" + type + "'");
        track->setName(t.value("name", std::string()));
        for (auto& c : Array(t, "clips")) track->AddClip(ReadClip(c));
        outputs_.push_back(std::make_shared<PlayableBinding>(track->name(), track.get()));
        tracks_.push_back(std::move(track));
    }
    if (data.contains("markers")) {
        markers_ = std::make_shared<MarkerTrack>();
        markers_->setName("Markers");
        for (auto& m : Array(data, "markers")) {
            const std::string type = TypeOf(m);
            auto marker = TimelineKinds::MakeMarker(type);
            if (!marker) throw ArgumentError("unknown marker kind '" + type + "'");
            marker->setName(m.value("name", std::string()));
            marker->Read(m);
            markers_->AddMarker(std::move(marker));
        }
    }
}

double TimelineAsset::duration() const {
    double end = 0;
    for (auto& t : tracks_)
        for (auto& c : t->GetClips()) end = std::max(end, c->end());
    return end;
}

void TimelineKinds::AddTrack(const std::string& type, TrackFactory f) {
    std::lock_guard lock(Kinds().mutex);
    Kinds().tracks[type] = std::move(f);
}
void TimelineKinds::AddClip(const std::string& type, ClipFactory f) {
    std::lock_guard lock(Kinds().mutex);
    Kinds().clips[type] = std::move(f);
}
void TimelineKinds::AddMarker(const std::string& type, MarkerFactory f) {
    std::lock_guard lock(Kinds().mutex);
    Kinds().markers[type] = std::move(f);
}
std::shared_ptr<TrackAsset> TimelineKinds::MakeTrack(std::string_view type) { return Make(Kinds().tracks, type); }
std::shared_ptr<PlayableAsset> TimelineKinds::MakeClip(std::string_view type) { return Make(Kinds().clips, type); }
std::shared_ptr<Marker> TimelineKinds::MakeMarker(std::string_view type) { return Make(Kinds().markers, type); }

namespace {
// The kinds every timeline may use.
[[maybe_unused]] const bool registered = [] {
    AssetMakers::Register(AssetKind::Timeline, MakeFromJson<TimelineAsset>);
    TimelineKinds::AddMarker(std::string(Marker::StaticTypeName), [] { return std::make_shared<Marker>(); });
    TimelineKinds::AddMarker(std::string(SignalEmitter::StaticTypeName), [] { return std::make_shared<SignalEmitter>(); });
    return true;
}();
}  // namespace

}  // namespace Engine
