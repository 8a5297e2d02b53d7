// The 3D scene as the scripts see it: the screen, cameras, the camera rig, tile grids and colliders.
#include "engine/core/App.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraRig.h"
#include "engine/scene/Collider.h"
#include "engine/scene/TileGrid.h"
#include "lua/Class.h"
#include "lua/ValueTypes.h"

namespace Lua {
namespace {

Registration reg([] {
    using Engine::Camera;
    using Engine::CameraBrain;
    using Engine::Component;
    using Engine::VirtualCamera;
    StaticClass("Engine.Screen")
        .StaticProperty("width", [] { return Engine::GetApp().screenWidth; })
        .StaticProperty("height", [] { return Engine::GetApp().screenHeight; });
    Class<Camera>("Engine.Camera")
        .Base<Component>()
        .Property("fieldOfView", &Camera::fieldOfView)
        .Property("nearClipPlane", &Camera::nearClipPlane)
        .Property("farClipPlane", &Camera::farClipPlane)
        .Property("depthTextureMode", &Camera::depthTextureMode)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .StaticProperty("main", [] { return Camera::main(); });
    Class<VirtualCamera>("Engine.VirtualCamera")
        .Base<Component>()
        .Property("fieldOfView", [](VirtualCamera& v) { return v.lens.fieldOfView; },
                  [](VirtualCamera& v, float fov) { v.lens.fieldOfView = fov; });
    Class<CameraBrain>("Engine.CameraBrain")
        .Base<Component>()
        .Property("blendStyle", [](CameraBrain& b) { return b.defaultBlend.style; })
        .Property("blendTime", [](CameraBrain& b) { return b.defaultBlend.time; });
    Class<Engine::Grid>("Engine.Grid")
        .Base<Component>()
        .Property("cellLayout", &Engine::Grid::cellLayout)
        .Method("WorldToCell", [](Engine::Grid& g, glm::vec3 world) { return glm::vec3(g.WorldToCell(world)); });
    // The other party of a lifecycle listener's triggers.
    Class<Engine::Collider>("Engine.Collider").Base<Component>().Property("isTrigger", &Engine::Collider::isTrigger);
});

}  // namespace
}  // namespace Lua
