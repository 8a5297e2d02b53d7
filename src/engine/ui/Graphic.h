#pragma once
// A graphic: something drawn in the rectangle of its object. It builds its mesh in local coordinates
// (origin at the pivot) when its inputs change, then lets the mesh effects of its object rewrite it.
#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/Describable.h"
#include "engine/core/Types.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/VertexBuilder.h"
#include "engine/util/Color.h"

namespace Engine::UI {

class Graphic : public Component, public Describable {
    ENGINE_TYPE_NAME("Engine.UI.Graphic")
public:
    Color color{};
    bool raycastTarget = true;

    // What the renderer multiplies the colour by when it draws (a selectable's state tint); the mesh
    // keeps the colour itself, so effects and scripts see the authored colour.
    const Color& tint() const { return tint_; }
    void SetTint(const Color& c) { tint_ = c; }

    void SetVerticesDirty() { dirty_ = true; }
    // Marked dirty, or changed since the last rebuild (colour, rectangle, the kind's own inputs).
    bool IsDirty() const;
    // Builds the mesh and runs the mesh effects of the object in component order.
    void Rebuild();
    // The mesh as of the last rebuild.
    const VertexBuilder& mesh() const { return mesh_; }

    // Preferred size for layout (0 where the graphic has no opinion).
    virtual float preferredWidth() const { return 0.f; }
    virtual float preferredHeight() const { return 0.f; }

    void OnEnable() override { SetVerticesDirty(); }
    void Describe(nlohmann::ordered_json& out) const override;

protected:
    virtual void OnPopulateMesh(VertexBuilder& vh);
    virtual bool InputsChanged() const { return false; }
    virtual void RememberInputs() {}
    // The object's rectangle in local coordinates (origin at the pivot).
    Rect LocalRect() const;
    void AddRectQuad(VertexBuilder& vh, const Rect& r, Color32 c) const;

private:
    VertexBuilder mesh_;
    Color tint_{};
    bool dirty_ = true;
    Color builtColor_{};
    glm::vec2 builtSize_{-1.f};
};

// The template fields every graphic takes: "raycastTarget" and "color" (as [r, g, b(, a)] or
// {"r", "g", "b", "a"}).
void ReadGraphicColor(Component& c, const nlohmann::json& v, const FieldContext& ctx);
template <class T>
Types::Builder<T>& GraphicFields(Types::Builder<T>& b) {
    return b.Field("raycastTarget", &Graphic::raycastTarget).Field("color", &ReadGraphicColor);
}
template <class T>
Types::Builder<T>& GraphicFields(Types::Builder<T>&& b) {
    return GraphicFields(b);
}

}  // namespace Engine::UI
