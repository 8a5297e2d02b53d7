#include "engine/render/Material.h"

#include "engine/assets/AssetMakers.h"
#include "engine/assets/Texture.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(Material, "Engine.Material", Asset)

Material::Material(Shader* shader, std::string name) : Asset(std::move(name)), shader_(shader) {}

Material::Material(std::string name, nlohmann::json data) : Asset(std::move(name)), data_(std::move(data)) {
    auto s = data_.find("shader");
    if (s != data_.end() && s->is_string()) shader_ = Shader::Find(s->get_ref<const std::string&>());
}

void Material::SetTexture(int id, Texture* v) { props_[id] = Ref<Texture>(v); }

std::shared_ptr<Material> Material::Clone(std::string name) const {
    auto m = std::make_shared<Material>(shader_.get(), std::move(name));
    m->data_ = data_;
    m->props_ = props_;
    m->mainTextureOffset = mainTextureOffset;
    return m;
}

namespace {

[[maybe_unused]] const bool registered = [] {
    AssetMakers::Register(AssetKind::Material, MakeFromJson<Material>);
    return true;
}();

}  // namespace

}  // namespace Engine
