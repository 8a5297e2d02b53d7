#include "ui/media/PlayableVideoTrack.h"

#include "engine/media/TimelineKinds.h"
#include "lua/Class.h"

namespace HostFramework {
namespace {
[[maybe_unused]] const bool registered = [] {
    Engine::TimelineKinds::RegisterTrack<PlayableVideoTrack>();
    return true;
}();
Lua::Registration reg([] { Lua::Class<PlayableVideoTrack>("HostFramework.PlayableVideoTrack").Base<Engine::TrackAsset>(); });
}  // namespace
}  // namespace HostFramework
