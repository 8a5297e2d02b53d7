#include "ui/camera/LookAtCamera.h"

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Types.h"

namespace HostFramework {

void LookAtCamera::Start() {
    if (!targetCamera) targetCamera = Engine::Ref<Engine::Camera>(Engine::Camera::main());
    Turn();
    Engine::SceneObject& self = *gameObject();
    Engine::SetWorldPosition(self, self.position() + Engine::Forward(self) * float(-forwardDistance));
}

void LookAtCamera::Update() { Turn(); }

void LookAtCamera::Turn() {
    Engine::Camera* cam = targetCamera.get();
    if (!cam) throw Engine::NullReference("LookAtCamera: no camera for " + gameObject()->name());
    const Engine::SceneObject& eye = *cam->gameObject();
    Engine::SetWorldRotation(*gameObject(), Engine::LookRotation(Engine::Forward(eye), Engine::Up(eye)));
}

namespace {
const bool registered = [] {
    Engine::Types::Register<LookAtCamera>("HostFramework.LookAtCamera")
        .Field("targetCamera", &LookAtCamera::targetCamera)
        .Field("forwardDistance", &LookAtCamera::forwardDistance);
    return true;
}();
}  // namespace

}  // namespace HostFramework
