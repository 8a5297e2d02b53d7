#pragma once
// A data asset (".asset"): a JSON object. Its optional member "type" names a registered data-asset
// kind, whose object reads the JSON; without one it is a plain data asset.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace Engine {

class DataAsset : public Asset {
    ENGINE_ASSET_KIND("Engine.DataAsset")
public:
    using Factory = std::function<std::shared_ptr<DataAsset>(std::string name)>;
    explicit DataAsset(std::string name) : Asset(std::move(name)) {}
    const nlohmann::json& data() const { return data_; }

    // Fills the asset from its JSON; derived kinds read their fields (and may throw on bad data).
    virtual void Read(const nlohmann::json& data) { data_ = data; }

    // Registers a derived kind under T::StaticAssetType().name() (its base must be a data asset).
    template <class T>
    static void Register() {
        RegisterFactory(T::StaticAssetType().name(), [](std::string name) { return std::make_shared<T>(std::move(name)); });
    }
    static void RegisterFactory(const std::string& typeName, Factory factory);
    static const Factory* FindFactory(std::string_view typeName);

private:
    nlohmann::json data_;
};

}  // namespace Engine
