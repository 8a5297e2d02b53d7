#pragma once
// The mesh a graphic builds and its mesh effects rewrite: vertices and triangle indices. Text and
// images add four vertices a quad (corners 0..3, triangles (0, 1, 2) and (2, 3, 0)); the stream form
// lists the vertices of every triangle, six a quad, so stream vertex 6q + r is corner 0, 1, 2, 2, 3, 0.
#include <array>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/util/Color.h"

namespace Engine::UI {

struct UIVertex {
    glm::vec3 position{0.f};
    Color32 color{};
    glm::vec2 uv0{0.f};
};

class VertexBuilder {
public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    int currentVertCount() const { return int(vertices_.size()); }
    int currentIndexCount() const { return int(indices_.size()); }

    void AddVert(const UIVertex& v) { vertices_.push_back(v); }
    void AddTriangle(int a, int b, int c);
    void AddQuad(const std::array<UIVertex, 4>& quad);
    // Appends a stream: every three vertices become one triangle of their own vertices.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

    void PopulateUIVertex(UIVertex& v, int i) const { v = vertices_.at(size_t(i)); }
    void SetUIVertex(const UIVertex& v, int i) { vertices_.at(size_t(i)) = v; }
    // Replaces `stream` with the vertices of every triangle in order.
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    const std::vector<UIVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }

private:
    std::vector<UIVertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace Engine::UI
