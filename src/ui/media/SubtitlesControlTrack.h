#pragma once
// A timeline track of subtitle clips (SubtitlesControlClip), bound to a Subtitles component.
#include "engine/media/TrackAsset.h"

namespace HostFramework {

class SubtitlesControlTrack : public Engine::TrackAsset {
    ENGINE_TYPE_NAME("HostFramework.SubtitlesControlTrack")
};

}  // namespace HostFramework
