// Links from templates and data assets to assets of other bundles resolve through the resource
// facade: the path may be an alias or a bundle path, the name picks the asset in the bundle.
#include "app/LuaHelper.h"
#include "engine/assets/AssetLink.h"
#include "resources/ResourceManager.h"

namespace HostFramework {
namespace {

const bool installed = [] {
    Engine::AssetResolver::Install([](const std::string& path, const std::string& name, const Engine::AssetType& type) {
        auto* rm = LuaHelper::GetResManager();
        if (!rm) return Engine::Ref<Engine::Object>();
        return rm->LoadAsset(rm->GetAssetPath(path), name, &type, LoadSource::Auto);
    });
    return true;
}();

}  // namespace
}  // namespace HostFramework
