#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace Engine::UI {

void ContentSizeFitter::SetLayout() {
    auto* rt = gameObject() ? gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!rt) return;
    const FitMode modes[2] = {horizontalFit, verticalFit};
    for (int axis = 0; axis < 2; ++axis) {
        if (modes[axis] == FitMode::Unconstrained) continue;
        // Measured inside the loop, so the height is asked for after the new width has been
        // written.
        const float size = modes[axis] == FitMode::MinSize ? LayoutUtility::GetMinSize(gameObject(), axis)
                                                           : LayoutUtility::GetPreferredSize(gameObject(), axis);
        // The size along the axis is the anchors' span plus sizeDelta; keep the anchors.
        const float span = rt->ScreenRect().size()[axis] - rt->sizeDelta[axis];
        // A rectangle 350 wide with sizeDelta 50 has a span of 300; a wanted size of 120 gives
        // sizeDelta -180.
        rt->sizeDelta[axis] = size - span;
    }
}

void ContentSizeFitter::Describe(nlohmann::ordered_json& out) const {
    out["horizontalFit"] = int(horizontalFit);
    out["verticalFit"] = int(verticalFit);
}

namespace {
ContentSizeFitter::FitMode Mode(const nlohmann::json& v) {
    const int m = v.get<int>();
    // Refuses numbers without an enumerator before the cast; a new FitMode needs this bound
    // raised.
    if (m < 0 || m > 2) throw ArgumentError("fit mode out of range");
    return ContentSizeFitter::FitMode(m);
}

const bool registered = [] {
    Types::Register<ContentSizeFitter>("Engine.UI.ContentSizeFitter")
        .Field("horizontalFit", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<ContentSizeFitter&>(c).horizontalFit = Mode(v); })
        .Field("verticalFit", [](Component& c, const nlohmann::json& v, const FieldContext&) { static_cast<ContentSizeFitter&>(c).verticalFit = Mode(v); });
    return true;
}();
}  // namespace

}  // namespace Engine::UI
