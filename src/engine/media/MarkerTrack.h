#pragma once
// The track that holds a timeline's markers, in the order they were read.
#include <memory>
#include <vector>

#include "engine/media/Marker.h"
#include "engine/media/TrackAsset.h"

namespace Engine {

class MarkerTrack : public TrackAsset {
    ENGINE_TYPE_NAME("Engine.Timeline.MarkerTrack")
public:
    const std::vector<std::shared_ptr<Marker>>& GetMarkers() const { return markers_; }
    void AddMarker(std::shared_ptr<Marker> m) { markers_.push_back(std::move(m)); }

private:
    std::vector<std::shared_ptr<Marker>> markers_;
};

}  // namespace Engine
