#include "engine/scene/TileGrid.h"

#include <cmath>
#include <glm/mat4x4.hpp>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Types.h"
#include "engine/scene/Hex.h"
#include "engine/util/VectorColorJson.h"

namespace Engine {

namespace {
// One rectangle cell index; a point so far out (or a cell size of zero) that its index is no int
// is refused rather than cast.
int32_t CellIndex(float local, float size) {
    const float f = std::floor(local / size);
    if (!(f >= -2147483648.f && f < 2147483648.f)) throw ArgumentError("the point lies beyond the grid's cells");
    return int32_t(f);
}
}  // namespace

glm::ivec3 Grid::WorldToCell(const glm::vec3& world) const {
    const glm::vec3 local = glm::vec3(glm::inverse(LocalToWorldMatrix(*gameObject())) * glm::vec4(world, 1.f));
    if (cellLayout != Hexagon) return {CellIndex(local.x, cellSize.x), CellIndex(local.y, cellSize.y), 0};
    // Through axial coordinates: the nearest centre is the cube-rounded point.
    const float r = local.y / (0.75f * cellSize.y);
    const float q = local.x / cellSize.x - r * 0.5f;
    const Hex h = Hex::Round(q, r, -q - r);
    return {h.q + (h.r - (h.r & 1)) / 2, h.r, 0};
}

glm::vec3 Grid::CellToLocal(const glm::ivec3& cell) const {
    if (cellLayout != Hexagon) return {(float(cell.x) + 0.5f) * cellSize.x, (float(cell.y) + 0.5f) * cellSize.y, 0.f};
    return {(float(cell.x) + 0.5f * float(cell.y & 1)) * cellSize.x, float(cell.y) * 0.75f * cellSize.y, 0.f};
}

namespace {
const bool registered = [] {
    Types::Register<Grid>("Engine.Grid")
        .Field("cellSize",
               [](Component& c, const nlohmann::json& v, const FieldContext&) {
                   static_cast<Grid&>(c).cellSize = ReadVec3(v);
               })
        .Field("cellLayout", &Grid::cellLayout);
    return true;
}();
}  // namespace

}  // namespace Engine
