#include "ui/camera/GizmosHelper.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/render/Gizmos.h"
#include "lua/Class.h"

namespace HostFramework {

void GizmosHelper::OnDrawGizmos() const {
    Engine::Gizmos::color = {1.f, 0.f, 0.f, 1.f};
    Engine::Gizmos::DrawWireCube(gameObject()->position(), {radiusX, 0.2f, radiusY});
}

namespace {
const bool registered = [] {
    Engine::Types::Register<GizmosHelper>("HostFramework.GizmosHelper")
        .Field("radiusX", &GizmosHelper::radiusX)
        .Field("radiusY", &GizmosHelper::radiusY);
    return true;
}();

Lua::Registration reg([] {
    Lua::Class<GizmosHelper>("HostFramework.GizmosHelper")
        .Base<Engine::Component>()
        .Property("radiusX", &GizmosHelper::radiusX)
        .Property("radiusY", &GizmosHelper::radiusY);
});
}  // namespace

}  // namespace HostFramework
