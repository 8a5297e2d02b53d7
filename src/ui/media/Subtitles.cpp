#include "ui/media/Subtitles.h"

#include "engine/core/Types.h"
#include "lua/Class.h"

namespace HostFramework {
namespace {
[[maybe_unused]] const bool registered = [] {
    Engine::Types::Register<Subtitles>("HostFramework.Subtitles").Field("Img", &Subtitles::Img);
    return true;
}();
Lua::Registration reg([] {
    Lua::Class<Subtitles>("HostFramework.Subtitles")
        .Base<Engine::Component>()
        .Property("Img", [](Subtitles& s) { return s.Img.get(); }, [](Subtitles& s, Engine::UI::Image* i) { s.Img = i; });
});
}  // namespace
}  // namespace HostFramework
