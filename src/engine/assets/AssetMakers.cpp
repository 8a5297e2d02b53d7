#include "engine/assets/AssetMakers.h"

#include <exception>
#include <map>
#include <mutex>

namespace Engine {

namespace {

struct MakerTable {
    std::mutex mutex;  // bundles may be read off the main thread
    std::map<AssetKind, AssetMakers::Maker> byKind;
};

MakerTable& Makers() {
    static MakerTable t;
    return t;
}

}  // namespace

void AssetMakers::Register(AssetKind kind, Maker maker) {
    auto& t = Makers();
    std::lock_guard lock(t.mutex);
    t.byKind[kind] = maker;
}

AssetMakers::Maker AssetMakers::Find(AssetKind kind) {
    auto& t = Makers();
    std::lock_guard lock(t.mutex);
    auto it = t.byKind.find(kind);
    return it == t.byKind.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<Asset>> MakeAssets(std::string_view entryPath, AssetKind kind, std::string bytes,
                                               std::string& error) {
    const AssetMakers::Maker make = AssetMakers::Find(kind);
    if (!make) return {};
    try {
        return make(entryPath, std::string(EntryStem(entryPath)), std::move(bytes), error);
    } catch (const std::exception& e) {
        error = std::string(entryPath) + ": " + e.what();
        return {};
    }
}

}  // namespace Engine
