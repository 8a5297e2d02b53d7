#pragma once
// One output of a timeline: the stream named after its track.
#include <string>

#include "engine/core/Object.h"
#include "engine/media/TrackAsset.h"

namespace Engine {

class PlayableBinding : public Object {
    ENGINE_TYPE_NAME("Engine.Timeline.PlayableBinding")
public:
    PlayableBinding(std::string streamName, TrackAsset* source) : Object(std::move(streamName)), sourceObject(source) {}
    const std::string& streamName() const { return name(); }
    Ref<TrackAsset> sourceObject;
};

}  // namespace Engine
