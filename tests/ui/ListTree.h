#pragma once
// The tree of a recycling list for Types::Instantiate: "List", sized `view`, over its "Content"
// child. `fields` are the list's own (its content is set here); `more` components go between the
// rect and the list.
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

inline nlohmann::json ListTree(glm::vec2 view, nlohmann::json fields = nlohmann::json::object(),
                               const nlohmann::json& more = nlohmann::json::array()) {
    fields["content"] = {{"ref", "Content"}, {"component", "Engine.UI.RectTransform"}};
    nlohmann::json components = nlohmann::json::array();
    components.push_back({{"type", "Engine.UI.RectTransform"}, {"fields", {{"sizeDelta", {view.x, view.y}}}}});
    for (const auto& c : more) components.push_back(c);
    components.push_back({{"type", "HostFramework.RecyclingDataListView"}, {"fields", std::move(fields)}});
    return {{"name", "List"},
            {"components", std::move(components)},
            {"children", {{{"name", "Content"}, {"components", {{{"type", "Engine.UI.RectTransform"}}}}}}}};
}
