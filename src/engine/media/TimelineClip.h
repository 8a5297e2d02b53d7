#pragma once
// A timed clip of a track, with the asset that makes its playable.
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/media/PlayableAsset.h"

namespace Engine {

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

}  // namespace Engine
