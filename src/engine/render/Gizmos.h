#pragma once
// Editor drawing. There is no editor here: a component's gizmo pass is called by whoever wants it
// (a test), and what it draws is recorded until cleared.
#include <glm/vec3.hpp>
#include <vector>

#include "engine/util/Color.h"

namespace Engine {

class Gizmos {
public:
    struct WireCube {
        glm::vec3 center{0.f};
        glm::vec3 size{0.f};
        Color color{};
    };
    static inline Color color{1.f, 1.f, 1.f, 1.f};  // of the next drawing
    static void DrawWireCube(const glm::vec3& center, const glm::vec3& size);
    static const std::vector<WireCube>& Drawn();
    static void Clear();
};

}  // namespace Engine
