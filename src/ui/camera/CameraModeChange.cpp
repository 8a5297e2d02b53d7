#include "ui/camera/CameraModeChange.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"

namespace HostFramework {

void CameraModeChange::Awake() { camera = Engine::Ref<Engine::Camera>(gameObject()->GetComponent<Engine::Camera>()); }

void CameraModeChange::OnEnable() {
    Engine::Camera* c = camera.get();
    if (!c) throw Engine::NullReference("CameraModeChange: no camera on " + gameObject()->name());
    c->depthTextureMode |= Engine::DepthTextureDepth;
}

namespace {
const bool registered = [] {
    Engine::Types::Register<CameraModeChange>("HostFramework.CameraModeChange");
    return true;
}();
}  // namespace

}  // namespace HostFramework
