#include "engine/assets/TextAsset.h"

#include "engine/assets/AssetMakers.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(TextAsset, "Engine.TextAsset", Asset)

namespace {

std::vector<std::shared_ptr<Asset>> MakeTextAsset(std::string_view, std::string name, std::string bytes, std::string&) {
    return {std::make_shared<TextAsset>(std::move(name), std::move(bytes))};
}

[[maybe_unused]] const bool registered = [] {
    AssetMakers::Register(AssetKind::Text, MakeTextAsset);
    return true;
}();

}  // namespace

}  // namespace Engine
