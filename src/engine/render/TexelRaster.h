#pragma once
// Texture-space rasterising for the CPU shader passes: visits every texel of the draw's target whose
// centre lies inside a triangle of the sub-mesh in texture space, as fn(x, y, uv, worldPosition).
// Triangles are taken as they come; a texel on an edge two triangles share is visited twice.
#include <algorithm>
#include <cmath>

#include <glm/vec4.hpp>

#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"

namespace Engine {

template <class Fn>
void ForEachCoveredTexel(const DrawCall& call, Fn&& fn) {
    const int width = call.target.width(), height = call.target.height();
    const Mesh& mesh = call.mesh;
    if (call.subMesh >= mesh.subMeshes.size() || mesh.uv.size() < mesh.vertices.size()) return;
    const std::vector<uint32_t>& tris = mesh.subMeshes[call.subMesh];
    const glm::vec3* positions = mesh.vertices.data();
    const glm::vec2* uvs = mesh.uv.data();
    const uint32_t* indices = tris.data();
    const size_t indexCount = tris.size(), vertexCount = mesh.vertices.size();
    for (size_t t = 0; t + 2 < indexCount; t += 3) {
        const uint32_t i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
        const glm::vec2 a = uvs[i0], b = uvs[i1], c = uvs[i2];
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (std::fabs(area) < 1e-12f) continue;
        const glm::vec3 wa = glm::vec3(call.localToWorld * glm::vec4(positions[i0], 1.f));
        const glm::vec3 wb = glm::vec3(call.localToWorld * glm::vec4(positions[i1], 1.f));
        const glm::vec3 wc = glm::vec3(call.localToWorld * glm::vec4(positions[i2], 1.f));
        const int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}) * float(width))));
        const int x1 = std::min(width - 1, int(std::ceil(std::max({a.x, b.x, c.x}) * float(width))));
        const int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}) * float(height))));
        const int y1 = std::min(height - 1, int(std::ceil(std::max({a.y, b.y, c.y}) * float(height))));
        const float eps = -1e-6f;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const glm::vec2 p((float(x) + 0.5f) / float(width), (float(y) + 0.5f) / float(height));
                const float w1 = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / area;
                const float w2 = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / area;
                const float w0 = 1.f - w1 - w2;
                if (w0 < eps || w1 < eps || w2 < eps) continue;
                fn(x, y, p, wa * w0 + wb * w1 + wc * w2);
            }
        }
    }
}

}  // namespace Engine
