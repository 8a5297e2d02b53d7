#include "engine/assets/DataAsset.h"

#include <map>
#include <mutex>

#include "engine/assets/AssetMakers.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(DataAsset, "Engine.DataAsset", Asset)

namespace {

struct FactoryTable {
    std::mutex mutex;
    std::map<std::string, DataAsset::Factory, std::less<>> byName;
};
FactoryTable& Factories() {
    static FactoryTable t;
    return t;
}

}  // namespace

void DataAsset::RegisterFactory(const std::string& typeName, Factory factory) {
    auto& t = Factories();
    std::lock_guard lock(t.mutex);
    t.byName[typeName] = std::move(factory);
}

const DataAsset::Factory* DataAsset::FindFactory(std::string_view typeName) {
    auto& t = Factories();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(typeName);
    return it == t.byName.end() ? nullptr : &it->second;
}

namespace {

std::vector<std::shared_ptr<Asset>> MakeDataAsset(std::string_view entryPath, std::string name, std::string bytes,
                                                  std::string& error) {
    nlohmann::json j;
    if (!ParseEntryJson(entryPath, bytes, j, error)) return {};
    if (!j.is_object()) {
        error = "data asset is not a JSON object: " + std::string(entryPath);
        return {};
    }
    std::shared_ptr<DataAsset> asset;
    auto type = j.find("type");
    if (type != j.end() && type->is_string()) {
        const DataAsset::Factory* f = DataAsset::FindFactory(type->get_ref<const std::string&>());
        if (!f) {
            error = "unknown data asset type " + type->get<std::string>() + " in " + std::string(entryPath);
            return {};
        }
        asset = (*f)(std::move(name));
    } else {
        asset = std::make_shared<DataAsset>(std::move(name));
    }
    asset->Read(j);
    return {std::move(asset)};
}

[[maybe_unused]] const bool registered = [] {
    AssetMakers::Register(AssetKind::Data, MakeDataAsset);
    return true;
}();

}  // namespace

}  // namespace Engine
