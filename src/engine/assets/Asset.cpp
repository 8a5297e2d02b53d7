#include "engine/assets/Asset.h"

#include <map>
#include <mutex>

namespace Engine {

namespace {

struct TypeTable {
    std::mutex mutex;
    std::map<std::string, const AssetType*, std::less<>> byName;
};

TypeTable& Table() {
    static TypeTable t;
    return t;
}

}  // namespace

AssetType::AssetType(std::string name, const AssetType* base) : name_(std::move(name)), base_(base) {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    t.byName.emplace(name_, this);
}

bool AssetType::Is(const AssetType& other) const {
    for (const AssetType* t = this; t; t = t->base_)
        if (t == &other) return true;
    return false;
}

const AssetType& AssetType::Object() {
    static AssetType root{"Engine.Object", nullptr};
    return root;
}

const AssetType* AssetType::Find(std::string_view name) {
    Object();  // the root is made on first use; no kind may have asked for it yet
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

}  // namespace Engine
