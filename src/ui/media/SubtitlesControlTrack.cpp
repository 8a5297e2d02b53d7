#include "ui/media/SubtitlesControlTrack.h"

#include "engine/media/TimelineKinds.h"
#include "lua/Class.h"

namespace HostFramework {
namespace {
[[maybe_unused]] const bool registered = [] {
    Engine::TimelineKinds::RegisterTrack<SubtitlesControlTrack>();
    return true;
}();
Lua::Registration reg([] { Lua::Class<SubtitlesControlTrack>("HostFramework.SubtitlesControlTrack").Base<Engine::TrackAsset>(); });
}  // namespace
}  // namespace HostFramework
