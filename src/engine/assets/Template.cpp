#include "engine/assets/Template.h"

#include "engine/assets/AssetMakers.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(Template, "Engine.Template", Asset)

namespace {

[[maybe_unused]] const bool registered = [] {
    AssetMakers::Register(AssetKind::Template, MakeFromJson<Template>);
    return true;
}();

}  // namespace

}  // namespace Engine
