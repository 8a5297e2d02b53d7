#include "engine/core/Transform.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/SceneObject.h"

namespace Engine {

glm::quat WorldRotation(const SceneObject& o) {
    glm::quat q = o.localRotation;
    for (auto* p = o.parent(); p; p = p->parent()) q = p->localRotation * q;
    return q;
}

void SetWorldRotation(SceneObject& o, const glm::quat& rotation) {
    const glm::quat parent = o.parent() ? WorldRotation(*o.parent()) : glm::quat(1.f, 0.f, 0.f, 0.f);
    o.localRotation = glm::inverse(parent) * rotation;
}

void SetWorldPosition(SceneObject& o, const glm::vec3& position) {
    if (!o.parent()) {
        o.localPosition = position;
        return;
    }
    o.localPosition = glm::vec3(glm::inverse(LocalToWorldMatrix(*o.parent())) * glm::vec4(position, 1.f));
}

glm::vec3 Forward(const SceneObject& o) { return WorldRotation(o) * glm::vec3(0.f, 0.f, 1.f); }
glm::vec3 Up(const SceneObject& o) { return WorldRotation(o) * glm::vec3(0.f, 1.f, 0.f); }

glm::mat4 LocalToWorldMatrix(const SceneObject& o) {
    glm::mat4 m = glm::translate(glm::mat4(1.f), o.localPosition) * glm::mat4_cast(o.localRotation) *
                  glm::scale(glm::mat4(1.f), o.localScale);
    return o.parent() ? LocalToWorldMatrix(*o.parent()) * m : m;
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const float len = glm::length(forward);
    if (!(len > 1e-6f)) return glm::quat(1.f, 0.f, 0.f, 0.f);
    const glm::vec3 f = forward / len;
    glm::vec3 right = glm::cross(up, f);
    const float rightLen = glm::length(right);
    if (!(rightLen > 1e-6f)) return glm::quat(glm::vec3(0.f, 0.f, 1.f), f);
    right /= rightLen;
    const glm::vec3 u = glm::cross(f, right);
    return glm::quat_cast(glm::mat3(right, u, f));
}

glm::quat EulerDegrees(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0.f, 1.f, 0.f)) * glm::angleAxis(r.x, glm::vec3(1.f, 0.f, 0.f)) *
           glm::angleAxis(r.z, glm::vec3(0.f, 0.f, 1.f));
}

}  // namespace Engine
