#include "engine/render/Mesh.h"

namespace Engine {

std::shared_ptr<Mesh> Mesh::Plane(float width, float height) {
    auto m = std::make_shared<Mesh>("Plane");
    const float x = width / 2, y = height / 2;
    m->vertices = {{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0}};
    m->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    m->subMeshes = {{0, 1, 2, 0, 2, 3}};
    return m;
}

}  // namespace Engine
