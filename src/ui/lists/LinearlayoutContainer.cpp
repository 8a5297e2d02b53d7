#include "ui/lists/LinearlayoutContainer.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"

namespace HostFramework {

void LinearlayoutContainer::fit() {
    using Engine::UI::LayoutUtility;
    const int along = cfg.isHorizontal ? 0 : 1, across = 1 - along;
    const float spacing = cfg.spacing[along];
    float total = 0.f, widest = 0.f;
    for (size_t i = 0; i < objects.size(); ++i) {
        Engine::SceneObject* o = objects[i].get();
        if (!o) continue;
        auto* rt = Engine::UI::RectOf(o);
        const glm::vec2 offset = i < cfg.offsets.size() ? cfg.offsets[i] : glm::vec2(0.f);
        const glm::vec2 anchor = cfg.isHorizontal ? glm::vec2(0.f, 0.5f) : glm::vec2(0.5f, 1.f);
        rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
        const float start = total + spacing * float(i);
        rt->anchoredPosition = cfg.isHorizontal ? glm::vec2(start, offset.y) : glm::vec2(offset.x, -start);
        total += LayoutUtility::GetPreferredSize(o, along);
        widest = std::max(widest, LayoutUtility::GetPreferredSize(o, across));
    }
    // An empty list has no spacing to count.
    if (!objects.empty()) total += spacing * float(objects.size() - 1);
    glm::vec2 size{0.f};
    size[along] = total;
    size[across] = widest;
    Engine::UI::RectOf(gameObject())->sizeDelta = size;
    auto* e = gameObject()->GetComponent<Engine::UI::LayoutElement>();
    if (!e) e = gameObject()->AddComponent<Engine::UI::LayoutElement>();
    e->preferredWidth = size.x;
    e->preferredHeight = size.y;
}

namespace {
const bool registered = [] {
    Engine::Types::Register<LinearlayoutContainer>("HostFramework.LinearlayoutContainer")
        .Field("objects", [](Engine::Component& c, const nlohmann::json& v, const Engine::FieldContext& ctx) {
            auto& list = static_cast<LinearlayoutContainer&>(c).objects;
            list.clear();
            for (auto& e : v) list.emplace_back(ctx.ResolveAs<Engine::SceneObject>(e));
        })
        .Field("cfg", [](Engine::Component& c, const nlohmann::json& v, const Engine::FieldContext&) {
            static_cast<LinearlayoutContainer&>(c).cfg.Read(v);
        });
    return true;
}();
}  // namespace

}  // namespace HostFramework
