#include "engine/assets/AssetLink.h"

#include "engine/core/Log.h"

namespace Engine {

namespace {
AssetResolver::Fn& Installed() {
    static AssetResolver::Fn fn;
    return fn;
}
}  // namespace

void AssetResolver::Install(Fn fn) { Installed() = std::move(fn); }

Ref<Object> AssetResolver::Resolve(const std::string& path, const std::string& name, const AssetType& type) {
    auto& fn = Installed();
    return fn ? fn(path, name, type) : Ref<Object>();
}

void LogMissingLinkedAsset(const std::string& path, const std::string& name, const AssetType& type) {
    Log::Error("linked asset not found: " + path + (name.empty() ? "" : " (" + name + ")") + " as " + type.name());
}

}  // namespace Engine
