#pragma once
// World-space views of a scene object's transform: rotation, axes, placement and the look rotation.
// The engine's convention: +z is forward, +y is up; a camera looks along its forward axis.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace Engine {

class SceneObject;

glm::quat WorldRotation(const SceneObject& o);
void SetWorldRotation(SceneObject& o, const glm::quat& rotation);
void SetWorldPosition(SceneObject& o, const glm::vec3& position);
glm::vec3 Forward(const SceneObject& o);
glm::vec3 Up(const SceneObject& o);
// Local space to world space (parents' position, rotation and scale applied).
glm::mat4 LocalToWorldMatrix(const SceneObject& o);

// The rotation whose forward axis is `forward` and whose up axis lies as close to `up` as it can.
// A zero forward gives no turn; an up along the forward keeps the shortest turn from +z.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0.f, 1.f, 0.f));
// Euler angles in degrees, applied about z, then x, then y.
glm::quat EulerDegrees(const glm::vec3& degrees);

}  // namespace Engine
