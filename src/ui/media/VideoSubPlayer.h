#pragma once
// A marker component for objects that carry a video with subtitles; it does nothing itself.
#include "engine/core/Component.h"

namespace HostFramework {

class VideoSubPlayer : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.VideoSubPlayer")
};

}  // namespace HostFramework
