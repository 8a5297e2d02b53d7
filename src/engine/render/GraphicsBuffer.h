#pragma once
// A structured buffer for the graphics passes: `count` elements of `stride` bytes, held as floats.
// Released, it reads as nothing to every holder of a Ref.
#include <cstddef>
#include <span>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Object.h"

namespace Engine {

class GraphicsBuffer : public Object {
    ENGINE_TYPE_NAME("Engine.GraphicsBuffer")
public:
    GraphicsBuffer(int count, int stride);

    int count() const { return count_; }
    // Uploads 4-float elements (a 16-byte stride); at most `count` of them.
    void SetData(std::span<const glm::vec4> data);
    std::span<const glm::vec4> data() const { return data_; }
    void Release();

private:
    int count_, stride_;
    std::vector<glm::vec4> data_;
};

}  // namespace Engine
