#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

namespace {
// An ignoreLayout flag counts only while its LayoutElement is active and enabled.
bool TakesPart(const SceneObject& child) {
    if (!child.activeSelf() || child.IsDestroyed() || !child.GetComponent<RectTransform>()) return false;
    auto* e = child.GetComponent<LayoutElement>();
    return !(e && e->isActiveAndEnabled() && e->ignoreLayout);
}
}  // namespace

float HorizontalOrVerticalLayoutGroup::PreferredSize(int along) const {
    float total = 0.f;
    int n = 0;
    for (auto& ch : gameObject()->children()) {
        if (!TakesPart(*ch)) continue;
        const float p = LayoutUtility::GetPreferredSize(ch.get(), along);
        total = along == axis() ? total + p : std::max(total, p);
        ++n;
    }
    // Spacing lies between children only: 30, 40 and 50 with spacing 5 give 120 + 10 = 130 along
    // the axis, and 50, the largest, across it.
    return along == axis() && n > 1 ? total + spacing * float(n - 1) : total;
}

void HorizontalOrVerticalLayoutGroup::SetLayout() {
    float cursor = 0.f;
    for (auto& ch : gameObject()->children()) {
        if (!TakesPart(*ch)) continue;
        auto* rt = ch->GetComponent<RectTransform>();
        const glm::vec2 size{LayoutUtility::GetPreferredSize(ch.get(), 0), LayoutUtility::GetPreferredSize(ch.get(), 1)};
        // Both anchors meet in one point, so sizeDelta is the full size.
        rt->anchorMin = rt->anchorMax = glm::vec2(0.f, 1.f);
        rt->sizeDelta = size;
        // Offsets from the top left corner to the pivot: x grows right, y grows up.
        glm::vec2 start{0.f, 0.f};
        start[axis()] = axis() == 0 ? cursor : -cursor;
        // In a column with cursor 30, a 100 x 20 child with a centred pivot lands at (0 + 50, -30
        // - 10) = (50, -40).
        rt->anchoredPosition = start + glm::vec2(size.x * rt->pivot.x, -size.y * (1.f - rt->pivot.y));
        cursor += size[axis()] + spacing;
    }
}

void HorizontalOrVerticalLayoutGroup::Describe(nlohmann::ordered_json& out) const {
    out["spacing"] = spacing;
    out["preferred"] = {PreferredSize(0), PreferredSize(1)};
}

namespace {
const bool registered = [] {
    Types::Register<HorizontalLayoutGroup>("Engine.UI.HorizontalLayoutGroup").Field("spacing", &HorizontalLayoutGroup::spacing);
    Types::Register<VerticalLayoutGroup>("Engine.UI.VerticalLayoutGroup").Field("spacing", &VerticalLayoutGroup::spacing);
    return true;
}();
}  // namespace

}  // namespace Engine::UI
