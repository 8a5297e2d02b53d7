/*
 * Finds the camera in Awake and adds the depth flag in OnEnable, which therefore needs Awake to
 * have run first. A missing camera goes unnoticed until OnEnable, which throws.
 */
#include "ui/CameraModeChange.h"

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Types.h"

namespace HostFramework {

void CameraModeChange::Awake() { camera = Engine::Ref<Engine::Camera>(gameObject()->GetComponent<Engine::Camera>()); }

void CameraModeChange::OnEnable() {
    Engine::Camera* c = camera.get();
    if (!c) throw Engine::NullReference("CameraModeChange: no camera on " + gameObject()->name());
    // OR-ing keeps the texture modes already requested by others.
    c->depthTextureMode |= Engine::DepthTextureDepth;
}

namespace {
const bool registered = [] {
    Engine::Types::Register<CameraModeChange>("HostFramework.CameraModeChange");
    return true;
}();
}  // namespace

}  // namespace HostFramework
