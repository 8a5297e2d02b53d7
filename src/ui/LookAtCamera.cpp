/*
 * Copies the camera's orientation onto the object, so it faces the same way wherever it stands,
 * rather than aiming at the camera's position.
 */
#include "ui/LookAtCamera.h"

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Types.h"

namespace HostFramework {

void LookAtCamera::Start() {
    if (!targetCamera) targetCamera = Engine::Ref<Engine::Camera>(Engine::Camera::main());
    Turn();
    Engine::SceneObject& self = *gameObject();
    // Turn has already run, so forward is the camera's view direction; a forwardDistance of 2
    // shifts the object 2 units against it, once.
    Engine::SetWorldPosition(self, self.position() + Engine::Forward(self) * float(-forwardDistance));
}

void LookAtCamera::Update() { Turn(); }

void LookAtCamera::Turn() {
    Engine::Camera* cam = targetCamera.get();
    // The main camera is looked up only in Start, so losing the camera later also ends here.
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
