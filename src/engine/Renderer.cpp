#include "engine/Renderer.h"

#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Types.h"

namespace Engine {

void Renderer::SetSharedMaterials(std::vector<Ref<Material>> materials) {
    shared_ = std::move(materials);
    instances_.clear();
    instanced_ = false;
}

void Renderer::AddOwnedMaterial(std::shared_ptr<Material> material) {
    shared_.emplace_back(material.get());
    owned_.push_back(std::move(material));
    instances_.clear();
    instanced_ = false;
}

const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (!instanced_) {
        instances_.clear();
        for (auto& m : shared_)
            if (Material* src = m.get()) instances_.push_back(src->Clone(src->name() + " (Instance)"));
        instanced_ = true;
    }
    return instances_;
}

Material* Renderer::material() {
    auto& list = materials();
    return list.empty() ? nullptr : list.front().get();
}

glm::mat4 Renderer::localToWorldMatrix() const {
    const SceneObject* o = gameObject();
    return o ? LocalToWorldMatrix(*o) : glm::mat4(1.f);
}

namespace {
// Scene data: "mesh": {"plane": [width, height]}; "materials": a list of shader names, each made
// into a material of the renderer's own.
const bool registered = [] {
    Types::Register<Renderer>("Engine.Renderer")
        .Field("mesh",
               [](Component& c, const nlohmann::json& v, const FieldContext&) {
                   auto plane = v.find("plane");
                   if (plane == v.end() || !plane->is_array() || plane->size() != 2)
                       throw ArgumentError("a renderer's mesh is {\"plane\": [width, height]}");
                   static_cast<Renderer&>(c).mesh = Mesh::Plane((*plane)[0].get<float>(), (*plane)[1].get<float>());
               })
        .Field("materials", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            auto& r = static_cast<Renderer&>(c);
            for (auto& name : v) {
                const std::string shader = name.get<std::string>();
                Shader* s = Shader::Find(shader);
                if (!s) throw ArgumentError("no shader " + shader);
                r.AddOwnedMaterial(std::make_shared<Material>(s, shader));
            }
        });
    return true;
}();
}  // namespace

}  // namespace Engine
