#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/MeshEffect.h"
#include "engine/util/VectorColorJson.h"

namespace Engine::UI {

Rect Graphic::LocalRect() const {
    auto* rt = gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!rt) return Rect{};
    const glm::vec2 size = rt->ScreenRect().size();
    // Puts the pivot at the origin: size 100 x 40 with pivot (0.5, 0.5) gives corners (-50, -20)
    // and (50, 20).
    const glm::vec2 min = -rt->pivot * size;
    return Rect{min, min + size};
}

bool Graphic::IsDirty() const {
    return dirty_ || !(color == builtColor_) || LocalRect().size() != builtSize_ || InputsChanged();
}

void Graphic::Rebuild() {
    mesh_.Clear();
    OnPopulateMesh(mesh_);
    if (SceneObject* o = gameObject())
        for (auto& c : o->components())
            if (auto* e = dynamic_cast<MeshEffect*>(c.get()); e && !c->IsDestroyed() && e->isActiveAndEnabled()) e->ModifyMesh(mesh_);
    // Recorded from color and the rectangle, not from the mesh, so changes made by effects do not
    // count as new input.
    builtColor_ = color;
    builtSize_ = LocalRect().size();
    RememberInputs();
    dirty_ = false;
}

void Graphic::AddRectQuad(VertexBuilder& vh, const Rect& r, Color32 c) const {
    // Corners run clockwise from the top left, with v = 1 at the top.
    vh.AddQuad({UIVertex{{r.min.x, r.max.y, 0.f}, c, {0.f, 1.f}}, UIVertex{{r.max.x, r.max.y, 0.f}, c, {1.f, 1.f}},
                UIVertex{{r.max.x, r.min.y, 0.f}, c, {1.f, 0.f}}, UIVertex{{r.min.x, r.min.y, 0.f}, c, {0.f, 0.f}}});
}

void Graphic::OnPopulateMesh(VertexBuilder& vh) { AddRectQuad(vh, LocalRect(), ToColor32(color)); }

void Graphic::Describe(nlohmann::ordered_json& out) const {
    out["color"] = WriteColor(color);
    out["tint"] = WriteColor(tint_);
    out["raycastTarget"] = raycastTarget;
    out["vertices"] = mesh_.currentVertCount();
    out["quads"] = mesh_.currentIndexCount() / 6;
    out["preferred"] = WriteVec2({preferredWidth(), preferredHeight()});
}

void ReadGraphicColor(Component& c, const nlohmann::json& v, const FieldContext&) {
    static_cast<Graphic&>(c).color = ReadColor(v);
}

}  // namespace Engine::UI
