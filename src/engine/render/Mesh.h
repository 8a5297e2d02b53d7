#pragma once
// Geometry a renderer draws: positions with texture coordinates and index lists, one per sub-mesh.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Object.h"

namespace Engine {

class Mesh : public Object {
    ENGINE_TYPE_NAME("Engine.Mesh")
public:
    using Object::Object;

    std::vector<glm::vec3> vertices;
    std::vector<glm::vec2> uv;
    // Triangles (three indices each) of every sub-mesh.
    std::vector<std::vector<uint32_t>> subMeshes;

    // A width × height quad in the object's x-y plane, centred on its origin; uv (0, 0) at its
    // lower left corner and (1, 1) at its upper right.
    static std::shared_ptr<Mesh> Plane(float width, float height);
};

}  // namespace Engine
