#include "engine/ui/LayoutUtility.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"

namespace Engine::UI {

namespace {
const LayoutElement* ElementOf(const SceneObject* obj) {
    auto* e = obj->GetComponent<LayoutElement>();
    return e && e->isActiveAndEnabled() && !e->ignoreLayout ? e : nullptr;
}
}  // namespace

float LayoutUtility::GetMinSize(const SceneObject* obj, int axis) {
    if (!obj) return 0.f;
    if (const LayoutElement* e = ElementOf(obj)) {
        const float v = axis == 0 ? e->minWidth : e->minHeight;
        // A negative value counts as not given and falls through, while 0 is a real answer.
        if (v >= 0.f) return v;
    }
    return 0.f;
}

float LayoutUtility::GetPreferredSize(const SceneObject* obj, int axis) {
    if (!obj) return 0.f;
    const float min = GetMinSize(obj, axis);
    if (const LayoutElement* e = ElementOf(obj)) {
        const float v = axis == 0 ? e->preferredWidth : e->preferredHeight;
        // The minimum wins over a smaller preference: minimum 50 with preferred 30 gives 50.
        if (v >= 0.f) return std::max(min, v);
    }
    // An enabled group settles the answer even when its size is 0; graphics on the same object are
    // then not looked at.
    if (auto* g = obj->GetComponent<HorizontalOrVerticalLayoutGroup>(); g && g->isActiveAndEnabled())
        return std::max(min, g->PreferredSize(axis));
    float best = 0.f;
    for (auto& c : obj->components())
        if (auto* g = dynamic_cast<const Graphic*>(c.get()); g && !g->IsDestroyed() && g->isActiveAndEnabled())
            best = std::max(best, axis == 0 ? g->preferredWidth() : g->preferredHeight());
    return std::max(min, best);
}

}  // namespace Engine::UI
