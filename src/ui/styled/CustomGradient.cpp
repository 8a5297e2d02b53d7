#include "ui/styled/CustomGradient.h"

#include <algorithm>

#include "engine/core/Types.h"
#include "engine/util/VectorColorJson.h"

namespace HostFramework {

using Engine::UI::UIVertex;

void CustomGradient::ModifyMesh(Engine::UI::VertexBuilder& vh) {
    vh.GetUIVertexStream(stream_);
    if (!stream_.empty()) ApplyGradient(stream_, 0, int(stream_.size()));
    vh.Clear();
    vh.AddUIVertexTriangleStream(stream_);
}

void CustomGradient::ModifyMeshColors(std::vector<UIVertex>& vertices) const {
    if (!isActiveAndEnabled() || vertices.empty()) return;
    ApplyGradient(vertices, 0, int(vertices.size()));
}

void CustomGradient::ApplyGradient(std::vector<UIVertex>& list, int start, int end) const {
    if (list.empty() || start >= end) return;
    float bottom = list[0].position.y, top = bottom;
    for (int i = start; i < end; ++i) {
        const float y = list[size_t(i)].position.y;
        if (y > top) top = y;
        else if (y < bottom) bottom = y;
    }
    const float height = top - bottom;
    auto channel = [](uint8_t b, uint8_t t, float f) { return uint8_t(float(b) + (float(t) - float(b)) * f); };
    for (int i = start; i < end; ++i) {
        UIVertex& v = list[size_t(i)];
        // One height for all: no span to spread over, so the top colour (not a division by zero).
        const float f = height > 0.f ? std::clamp((v.position.y - bottom) / height, 0.f, 1.f) : 1.f;
        v.color = {channel(bottomColor.r, topColor.r, f), channel(bottomColor.g, topColor.g, f),
                   channel(bottomColor.b, topColor.b, f), channel(bottomColor.a, topColor.a, f)};
    }
}

void CustomGradient::Describe(nlohmann::ordered_json& out) const {
    out["topColor"] = Engine::WriteColor32(topColor);
    out["bottomColor"] = Engine::WriteColor32(bottomColor);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<CustomGradient>("HostFramework.CustomGradient")
        .Field("topColor", [](Engine::Component& c, const nlohmann::json& v, const Engine::FieldContext&) {
            static_cast<CustomGradient&>(c).topColor = Engine::ReadColor32(v);
        })
        .Field("bottomColor", [](Engine::Component& c, const nlohmann::json& v, const Engine::FieldContext&) {
            static_cast<CustomGradient&>(c).bottomColor = Engine::ReadColor32(v);
        });
    return true;
}();
}  // namespace

}  // namespace HostFramework
