#pragma once
// Makes the camera on its object render a depth texture whenever the component is enabled.
#include "engine/core/Component.h"
#include "engine/scene/Camera.h"

namespace HostFramework {

class CameraModeChange : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.CameraModeChange")
public:
    void Awake() override;
    void OnEnable() override;

private:
    Engine::Ref<Engine::Camera> camera;
};

}  // namespace HostFramework
