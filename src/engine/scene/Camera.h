#pragma once
// A perspective camera: field of view, clip planes, depth-texture mode, and the projections between
// world, viewport and screen. It looks along its object's forward axis (+z) over the whole screen.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Describable.h"

namespace Engine {

// Bits of a camera's depth-texture mode.
enum DepthTextureMode : int32_t { DepthTextureNone = 0, DepthTextureDepth = 1, DepthTextureDepthNormals = 2, DepthTextureMotionVectors = 4 };

class Camera : public Component, public Describable {
    ENGINE_TYPE_NAME("Engine.Camera")
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    int32_t depthTextureMode = DepthTextureNone;
    bool mainCamera = false;  // the scene's main camera (see main())

    float aspect() const;  // screen width / height
    glm::mat4 projectionMatrix() const;
    // World to camera space; camera space looks down -z, as the projection expects.
    glm::mat4 worldToCameraMatrix() const;
    // x, y from 0 to 1 over the screen (origin bottom left); z is the distance in front of the camera
    // (negative behind it).
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    // A screen point in pixels at distance z in front of the camera, in world space.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;

    // The first enabled camera marked mainCamera on an active object, or nothing.
    static Camera* main();

    void Describe(nlohmann::ordered_json& out) const override;
};

}  // namespace Engine
