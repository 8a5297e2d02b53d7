#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/Canvas.h"
#include "engine/util/VectorColorJson.h"

namespace Engine::UI {

// Moves the lower left corner and leaves offsetMax where it was, by shifting the position for the
// changed size. With pivot 0.5, size 100 and position 0, setting -30 gives size 80 and position
// 10: the edges are -30 and 50.
void RectTransform::SetOffsetMin(glm::vec2 v) {
    glm::vec2 delta = v - offsetMin();
    sizeDelta -= delta;
    anchoredPosition += delta * (glm::vec2(1.f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    glm::vec2 delta = v - offsetMax();
    sizeDelta += delta;
    anchoredPosition += delta * pivot;
}

void RectTransform::StretchToParent() {
    anchorMin = glm::vec2(0.f);
    anchorMax = glm::vec2(1.f);
    SetOffsetMin(glm::vec2(0.f));
    SetOffsetMax(glm::vec2(0.f));
}

// Anchors pick points as fractions of the parent's rectangle and the offsets are added to them. In
// a parent from 0 to 200, anchors 0.5 with offsets -50 and 50 give 50 to 150.
Rect RectTransform::ScreenRect() const {
    SceneObject* parent = gameObject() ? gameObject()->parent() : nullptr;
    Rect p;
    RectTransform* prt = parent ? parent->GetComponent<RectTransform>() : nullptr;
    if (prt) {
        p = prt->ScreenRect();
    } else {
        // Only a root canvas covers the screen; a canvas nested in another (for its own sorting order)
        // keeps its rectangle, placed within the screen of the canvas above it.
        const Canvas* above = nullptr;
        for (SceneObject* o = parent; o && !above; o = o->parent()) above = o->GetComponent<Canvas>();
        const Canvas* own = gameObject() ? gameObject()->GetComponent<Canvas>() : nullptr;
        // The root canvas ignores its own anchors and offsets, which ends the recursion with a
        // fixed rectangle.
        if (own && !above) return Rect{{0.f, 0.f}, own->referenceSize};
        p = Rect{{0.f, 0.f}, above ? above->referenceSize : glm::vec2(1280.f, 720.f)};
    }
    glm::vec2 size = p.size();
    return Rect{p.min + size * anchorMin + offsetMin(), p.min + size * anchorMax + offsetMax()};
}

// The pivot becomes the origin: size 100 with pivot 0.25 runs from -25 to 75.
Rect RectTransform::rect() const {
    const Rect screen = ScreenRect();
    const glm::vec2 size = screen.size();
    return Rect{-size * pivot, size * (glm::vec2(1.f) - pivot)};
}

// The anchors' span adds to sizeDelta, so only the difference is applied: stretched over a parent
// of 200 with sizeDelta 0, asking for 150 gives sizeDelta -50.
void RectTransform::SetSize(glm::vec2 size) { sizeDelta += size - rect().size(); }

RectTransform* RectOf(SceneObject* obj) {
    if (!obj) return nullptr;
    if (auto* r = obj->GetComponent<RectTransform>()) return r;
    return obj->AddComponent<RectTransform>();
}

namespace {
// Runs during static initialization, so the type is registered without an explicit call.
const bool registered = [] {
    Types::Register<RectTransform>("Engine.UI.RectTransform")
        .Field("anchorMin", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<RectTransform&>(c).anchorMin = ReadVec2(v); })
        .Field("anchorMax", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<RectTransform&>(c).anchorMax = ReadVec2(v); })
        .Field("pivot", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<RectTransform&>(c).pivot = ReadVec2(v); })
        .Field("sizeDelta", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<RectTransform&>(c).sizeDelta = ReadVec2(v); })
        .Field("anchoredPosition", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<RectTransform&>(c).anchoredPosition = ReadVec2(v); });
    return true;
}();
}  // namespace

}  // namespace Engine::UI
