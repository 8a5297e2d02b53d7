#pragma once
// A timeline track of video clips (PlayableVideoAsset), bound to a video player.
#include "engine/media/TrackAsset.h"

namespace HostFramework {

class PlayableVideoTrack : public Engine::TrackAsset {
    ENGINE_TYPE_NAME("HostFramework.PlayableVideoTrack")
};

}  // namespace HostFramework
