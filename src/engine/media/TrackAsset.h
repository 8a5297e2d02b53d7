#pragma once
// An output track of a timeline: its clips in the order they were read. Track kinds register in
// TimelineKinds.
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/media/TimelineClip.h"

namespace Engine {

class TrackAsset : public Object {
    ENGINE_TYPE_NAME("Engine.Timeline.TrackAsset")
public:
    const std::vector<std::shared_ptr<TimelineClip>>& GetClips() const { return clips_; }
    void AddClip(std::shared_ptr<TimelineClip> clip) { clips_.push_back(std::move(clip)); }

private:
    std::vector<std::shared_ptr<TimelineClip>> clips_;
};

}  // namespace Engine
