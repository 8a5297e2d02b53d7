#include "ui/media/VideoSubPlayer.h"

#include "engine/core/Types.h"
#include "lua/Class.h"

namespace HostFramework {
namespace {
[[maybe_unused]] const bool registered = [] {
    Engine::Types::Register<VideoSubPlayer>("HostFramework.VideoSubPlayer");
    return true;
}();
Lua::Registration reg([] { Lua::Class<VideoSubPlayer>("HostFramework.VideoSubPlayer").Base<Engine::Component>(); });
}  // namespace
}  // namespace HostFramework
