#include "engine/media/TimelineAsset.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetMakers.h"
#include "engine/media/TimelineKinds.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(TimelineAsset, "Engine.TimelineAsset", Asset)

namespace {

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

namespace {
[[maybe_unused]] const bool registered = [] {
    AssetMakers::Register(AssetKind::Timeline, MakeFromJson<TimelineAsset>);
    return true;
}();
}  // namespace

}  // namespace Engine
