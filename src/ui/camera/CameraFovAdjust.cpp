#include "ui/camera/CameraFovAdjust.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/scene/Camera.h"
#include "engine/scene/CameraRig.h"

namespace HostFramework {

float CameraFovAdjust::FovFor(int width, int height) {
    // 32-bit floats throughout: the rounded sizes below depend on it. nearbyint rounds halves to even.
    const float w = float(width), h = float(height);
    if (changeWithAspectRatio) {
        if (h / w > 720.f / 1280.f) {
            const float n = std::nearbyint(1280.f / w * h);
            scale = n / 720.f;
        } else if (w / h > 1280.f / 720.f && fovScaleWidth) {
            const float m = std::nearbyint(720.f / h * w);
            scale = 1280.f / m;
        } else {
            scale = 1.f;
        }
        return fov_aspect_16_9 * scale;
    }
    const float r = w / h;
    if (r <= 1.3333334f) return fov_aspect_4_3;
    if (r <= 1.8888888f) return fov_aspect_16_9;
    return fov_aspect_iphoneX;
}

void CameraFovAdjust::Awake() {
    const auto& app = Engine::GetApp();
    const float fov = FovFor(app.screenWidth, app.screenHeight);
    if (isVirtualCamera) {
        if (auto* v = gameObject()->GetComponent<Engine::VirtualCamera>()) v->lens.fieldOfView = fov;
    } else if (auto* c = gameObject()->GetComponent<Engine::Camera>()) {
        c->fieldOfView = fov;
    }
}

namespace {
const bool registered = [] {
    Engine::Types::Register<CameraFovAdjust>("HostFramework.CameraFovAdjust")
        .Field("isVirtualCamera", &CameraFovAdjust::isVirtualCamera)
        .Field("changeWithAspectRatio", &CameraFovAdjust::changeWithAspectRatio)
        .Field("fovScaleWidth", &CameraFovAdjust::fovScaleWidth)
        .Field("fov_aspect_4_3", &CameraFovAdjust::fov_aspect_4_3)
        .Field("fov_aspect_16_9", &CameraFovAdjust::fov_aspect_16_9)
        .Field("fov_aspect_iphoneX", &CameraFovAdjust::fov_aspect_iphoneX);
    return true;
}();
}  // namespace

}  // namespace HostFramework
