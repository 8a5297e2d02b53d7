#include "engine/assets/AssetBundleManifest.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Engine {

void AssetBundleManifest::Read(const nlohmann::ordered_json& data) {
    if (!data.is_object()) throw std::runtime_error("bundle manifest is not a JSON object");
    std::vector<std::string> bundles;
    decltype(dependencies_) deps;
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (!it.value().is_array()) throw std::runtime_error("dependencies of " + it.key() + " are not an array");
        std::vector<std::string> list;
        list.reserve(it.value().size());
        for (auto& d : it.value()) {
            if (!d.is_string()) throw std::runtime_error("a dependency of " + it.key() + " is not a text");
            list.push_back(d.get<std::string>());
        }
        bundles.push_back(it.key());
        deps.emplace(it.key(), std::move(list));
    }
    bundles_ = std::move(bundles);
    dependencies_ = std::move(deps);
}

const std::vector<std::string>& AssetBundleManifest::GetDirectDependencies(std::string_view bundleName) const {
    static const std::vector<std::string> none;
    auto it = dependencies_.find(bundleName);
    return it == dependencies_.end() ? none : it->second;
}

}  // namespace Engine
