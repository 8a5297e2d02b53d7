#include "engine/assets/Texture.h"

#include "engine/assets/AssetMakers.h"
#include "engine/assets/PngSize.h"
#include "engine/assets/Sprite.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(Texture, "Engine.Texture", Asset)

namespace {

// The texture, then the sprite over all of it.
std::vector<std::shared_ptr<Asset>> MakeTextureAndSprite(std::string_view entryPath, std::string name,
                                                         std::string bytes, std::string& error) {
    int w = 0, h = 0;
    std::string why;
    if (!ReadPngSize(bytes.data(), bytes.size(), w, h, why)) {
        error = why + ": " + std::string(entryPath);
        return {};
    }
    auto tex = std::make_shared<Texture>(name, w, h);
    auto sprite = std::make_shared<Sprite>(std::move(name), Ref<Texture>(tex.get()), w, h);
    return {std::move(tex), std::move(sprite)};
}

[[maybe_unused]] const bool registered = [] {
    AssetMakers::Register(AssetKind::Texture, MakeTextureAndSprite);
    return true;
}();

}  // namespace

}  // namespace Engine
