/*
 * Appends triangles, quads and triangle streams to a mesh, and expands the mesh back into a
 * stream.
 */
#include "engine/ui/VertexBuilder.h"

namespace Engine::UI {

void VertexBuilder::AddTriangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void VertexBuilder::AddQuad(const std::array<UIVertex, 4>& quad) {
    // Taken before the insert, so indices count from the first new vertex: with 4 present, a quad
    // adds 4, 5, 6, 6, 7, 4.
    const int start = currentVertCount();
    vertices_.insert(vertices_.end(), quad.begin(), quad.end());
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexBuilder::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    const int start = currentVertCount();
    vertices_.insert(vertices_.end(), stream.begin(), stream.end());
    indices_.reserve(indices_.size() + stream.size());
    // One or two vertices left over at the end form no triangle.
    for (size_t i = 0; i + 2 < stream.size(); i += 3) AddTriangle(start + int(i), start + int(i) + 1, start + int(i) + 2);
}

void VertexBuilder::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    for (int i : indices_) stream.push_back(vertices_[size_t(i)]);
}

}  // namespace Engine::UI
