#include "engine/assets/AssetBundleManifest.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/assets/AssetMakers.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(AssetBundleManifest, "Engine.AssetBundleManifest", Asset)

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

namespace {

std::vector<std::shared_ptr<Asset>> MakeManifest(std::string_view entryPath, std::string name, std::string bytes,
                                                 std::string& error) {
    // Declaration order of the bundles is kept.
    nlohmann::ordered_json data;
    if (!ParseEntryJson(entryPath, bytes, data, error)) return {};
    auto m = std::make_shared<AssetBundleManifest>(std::move(name));
    m->Read(data);
    return {std::move(m)};
}

[[maybe_unused]] const bool registered = [] {
    AssetMakers::Register(AssetKind::Manifest, MakeManifest);
    return true;
}();

}  // namespace

}  // namespace Engine
