#pragma once
// A tile grid on its object's x-y plane: rectangular cells, or pointy-top hexagons in rows where every
// odd row is shifted right by half a cell. Cells are (column, row, 0).
#include <cstdint>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace Engine {

class Grid : public Component {
    ENGINE_TYPE_NAME("Engine.Grid")
public:
    enum Layout : int32_t { Rectangle = 0, Hexagon = 1 };
    glm::vec3 cellSize{1.f, 1.f, 0.f};  // a hexagon's width and height (rows are 3/4 of it apart)
    int32_t cellLayout = Rectangle;

    // The cell that holds a world point (the point taken into the grid's local space).
    glm::ivec3 WorldToCell(const glm::vec3& world) const;
    // The cell's centre in the grid's local space.
    glm::vec3 CellToLocal(const glm::ivec3& cell) const;
};

}  // namespace Engine
