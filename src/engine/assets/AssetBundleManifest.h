#pragma once
// The asset of the manifest bundle: every bundle's direct dependencies, in the order they were
// declared. It comes from outside (patches), so its JSON is checked when it is read.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/assets/Asset.h"

namespace Engine {

class AssetBundleManifest : public Asset {
    ENGINE_ASSET_KIND("Engine.AssetBundleManifest")
public:
    // The fixed entry name of the manifest inside its bundle.
    static constexpr std::string_view kEntryName{"AssetBundleManifest"};

    explicit AssetBundleManifest(std::string name) : Asset(std::move(name)) {}

    // Reads {"bundle": ["dependency", ...], ...}; throws std::runtime_error on any other shape.
    void Read(const nlohmann::ordered_json& data);

    // Direct dependencies of a bundle (exact name); empty for an unknown bundle.
    const std::vector<std::string>& GetDirectDependencies(std::string_view bundleName) const;
    // Every bundle named by the manifest, in declaration order.
    const std::vector<std::string>& GetAllAssetBundles() const { return bundles_; }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::vector<std::string> bundles_;
    std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>> dependencies_;
};

}  // namespace Engine
