#include "engine/assets/Asset.h"

#include <map>
#include <mutex>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/AudioClip.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/media/Timeline.h"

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

// The built-in kinds register when first touched; touch them all before a lookup by name.
void TouchBuiltins() {
    static const bool once = [] {
        AssetType::Object();
        Template::StaticAssetType();
        TextAsset::StaticAssetType();
        DataAsset::StaticAssetType();
        Texture::StaticAssetType();
        Sprite::StaticAssetType();
        AudioClip::StaticAssetType();
        VideoClip::StaticAssetType();
        TimelineAsset::StaticAssetType();
        Material::StaticAssetType();
        Shader::StaticAssetType();
        RenderTexture::StaticAssetType();
        AssetBundleManifest::StaticAssetType();
        return true;
    }();
    (void)once;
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
    TouchBuiltins();
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second;
}

}  // namespace Engine
