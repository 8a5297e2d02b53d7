#include "ui/paint/MaskPaintShader.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/TexelRaster.h"

namespace HostFramework::MaskPaintShader {
namespace {

void Draw(const Engine::DrawCall& call) {
    using Engine::Shader;
    static const int prepareUV = Shader::PropertyToID("_PrepareUV"), mainTex = Shader::PropertyToID("_MainTex"),
                     paintBuffer = Shader::PropertyToID("_PaintBuffer"), bufferSize = Shader::PropertyToID("_BufferSize"),
                     radiusId = Shader::PropertyToID("_Radius"), blendId = Shader::PropertyToID("_Blend"),
                     colorId = Shader::PropertyToID("_PainterColor");
    const Engine::Material& m = call.material;
    Engine::RenderTexture& target = call.target;
    if (m.GetFloat(prepareUV) >= 0.5f) {
        Engine::ForEachCoveredTexel(call, [&](int x, int y, glm::vec2, glm::vec3) { target.SetPixel(x, y, glm::vec4(0.f)); });
        return;
    }
    const auto* previous = dynamic_cast<const Engine::RenderTexture*>(m.GetTexture(mainTex));
    std::span<const glm::vec4> points;
    if (const Engine::GraphicsBuffer* b = m.GetBuffer(paintBuffer))
        points = b->data().first(std::min(b->data().size(), size_t(std::max(0, m.GetInt(bufferSize)))));
    const float radius = m.GetFloat(radiusId);
    const float blend = std::clamp(m.GetFloat(blendId), 0.f, 1.f);
    const Engine::Color c = m.GetColor(colorId);
    const glm::vec4 color(c.r, c.g, c.b, c.a);
    Engine::ForEachCoveredTexel(call, [&](int x, int y, glm::vec2 uv, glm::vec3 world) {
        glm::vec4 out = previous ? previous->Sample(uv) : glm::vec4(0.f);
        for (const glm::vec4& p : points)
            if (glm::distance(world, glm::vec3(p)) <= radius) out += (color - out) * (std::clamp(p.w, 0.f, 1.f) * blend);
        target.SetPixel(x, y, out);
    });
}

[[maybe_unused]] const bool registered = [] {
    Engine::Shader::Register(Name, Draw);
    return true;
}();

}  // namespace
}  // namespace HostFramework::MaskPaintShader
