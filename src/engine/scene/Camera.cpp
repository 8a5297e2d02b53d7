#include "engine/scene/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Types.h"
#include "engine/util/NumberText.h"

namespace Engine {

float Camera::aspect() const {
    const auto& app = GetApp();
    return app.screenHeight > 0 ? float(app.screenWidth) / float(app.screenHeight) : 1.f;
}

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::mat4 Camera::worldToCameraMatrix() const {
    const SceneObject& o = *gameObject();
    // The inverse of the unscaled placement, with z flipped so that forward becomes -z.
    glm::mat4 placement = glm::translate(glm::mat4(1.f), o.position()) * glm::mat4_cast(WorldRotation(o));
    return glm::scale(glm::mat4(1.f), glm::vec3(1.f, 1.f, -1.f)) * glm::inverse(placement);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    const glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.f);
    const glm::vec4 clip = projectionMatrix() * view;
    return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, -view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const auto& app = GetApp();
    const float ndcX = app.screenWidth > 0 ? screen.x / float(app.screenWidth) * 2.f - 1.f : 0.f;
    const float ndcY = app.screenHeight > 0 ? screen.y / float(app.screenHeight) * 2.f - 1.f : 0.f;
    const float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f);
    const glm::vec4 view{ndcX * halfHeight * aspect() * screen.z, ndcY * halfHeight * screen.z, -screen.z, 1.f};
    return glm::vec3(glm::inverse(worldToCameraMatrix()) * view);
}

Camera* Camera::main() {
    return Runtime::Current().FindObjectOfType<Camera>([](const Camera& c) { return c.mainCamera && c.isActiveAndEnabled(); });
}

void Camera::Describe(nlohmann::ordered_json& out) const {
    out["fieldOfView"] = FloatForJson(fieldOfView);
    out["depthTextureMode"] = depthTextureMode;
}

namespace {
const bool registered = [] {
    Types::Register<Camera>("Engine.Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depthTextureMode", &Camera::depthTextureMode)
        .Field("mainCamera", &Camera::mainCamera);
    return true;
}();
}  // namespace

}  // namespace Engine
