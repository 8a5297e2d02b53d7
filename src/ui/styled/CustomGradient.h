#pragma once
// A vertical two-colour gradient over a graphic's vertices: bottomColor at the lowest vertex,
// topColor at the highest, replacing the vertex colours.
#include <vector>

#include "engine/core/Describable.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/VertexBuilder.h"
#include "engine/util/Color.h"

namespace HostFramework {

class CustomGradient : public Engine::UI::MeshEffect, public Engine::Describable {
    ENGINE_TYPE_NAME("HostFramework.CustomGradient")
public:
    Engine::Color32 topColor{255, 255, 255, 255};
    Engine::Color32 bottomColor{0, 0, 0, 255};

    void ModifyMesh(Engine::UI::VertexBuilder& vh) override;
    // The same colouring over a whole mesh's vertices, only while the effect is active.
    void ModifyMeshColors(std::vector<Engine::UI::UIVertex>& vertices) const;
    // Colours vertices [start, end) by their height between the lowest and highest of them; when all
    // share one height they take the top colour.
    void ApplyGradient(std::vector<Engine::UI::UIVertex>& vertexList, int start, int end) const;

    void Describe(nlohmann::ordered_json& out) const override;

private:
    std::vector<Engine::UI::UIVertex> stream_;  // reused between rebuilds
};

}  // namespace HostFramework
