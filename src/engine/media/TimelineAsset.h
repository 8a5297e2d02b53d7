#pragma once
// Timelines as data: output tracks of timed clips, each clip carrying a clip asset that makes one
// playable (a behaviour) when a director builds its graph, and an optional marker track. A
// ".playable" entry reads as
//   {"tracks": [{"type": "Engine.Timeline.AnimationTrack", "name": "Hero",
//                "clips": [{"name": "Wave", "start": 0, "duration": 2,
//                           "asset": {"type": "Engine.Timeline.AnimationPlayableAsset", ...}}]}],
//    "markers": [{"type": "Engine.Timeline.SignalEmitter", "name": "Boom", "time": 1}]}
// Track, clip-asset and marker kinds are looked up by their type name in TimelineKinds.
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Asset.h"
#include "engine/media/MarkerTrack.h"
#include "engine/media/PlayableBinding.h"
#include "engine/media/TrackAsset.h"

namespace Engine {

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

}  // namespace Engine
