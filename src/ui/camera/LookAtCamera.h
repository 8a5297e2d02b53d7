#pragma once
// A billboard: every frame turns its object parallel to the camera's plane. On its first frame it
// also steps forwardDistance towards the camera.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/scene/Camera.h"

namespace HostFramework {

class LookAtCamera : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.LookAtCamera")
public:
    Engine::Ref<Engine::Camera> targetCamera;  // the main camera when unset
    int32_t forwardDistance = 0;

    void Start() override;
    void Update() override;

private:
    void Turn();
};

}  // namespace HostFramework
