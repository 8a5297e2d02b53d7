#pragma once
// The shadow effect: a copy of the graphic's mesh in the effect colour, moved by the effect
// distance, drawn under the original.
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Describable.h"
#include "engine/core/Types.h"
#include "engine/ui/MeshEffect.h"
#include "engine/ui/VertexBuilder.h"
#include "engine/util/Color.h"
#include "engine/util/VectorColorJson.h"

namespace Engine::UI {

class Shadow : public MeshEffect, public Describable {
    ENGINE_TYPE_NAME("Engine.UI.Shadow")
public:
    const Color& effectColor() const { return effectColor_; }
    void setEffectColor(const Color& c);
    glm::vec2 effectDistance() const { return effectDistance_; }
    void setEffectDistance(glm::vec2 d);
    bool useGraphicAlpha() const { return useGraphicAlpha_; }
    void setUseGraphicAlpha(bool on);

    void ModifyMesh(VertexBuilder& vh) override;
    void Describe(nlohmann::ordered_json& out) const override;

    // The template fields of a shadow, for its kind and the kinds built on it.
    template <class T>
    static void RegisterFields(Types::Builder<T>& b) {
        b.Field("effectColor", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Shadow&>(c).setEffectColor(ReadColor(v)); })
            .Field("effectDistance", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Shadow&>(c).setEffectDistance(ReadVec2(v)); })
            .Field("useGraphicAlpha", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<Shadow&>(c).setUseGraphicAlpha(v.get<bool>()); });
    }

protected:
    // Appends to `out` a copy of the stream moved by (x, y) in the effect colour.
    void AppendCopy(std::vector<UIVertex>& out, const std::vector<UIVertex>& stream, float x, float y) const;
    std::vector<UIVertex> stream_, out_;  // reused between rebuilds

private:
    Color effectColor_{0.f, 0.f, 0.f, 0.5f};
    glm::vec2 effectDistance_{1.f, -1.f};
    bool useGraphicAlpha_ = true;
};

}  // namespace Engine::UI
