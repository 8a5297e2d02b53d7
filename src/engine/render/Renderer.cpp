#include "engine/render/Renderer.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Types.h"

namespace Engine {

void Renderer::AddOwnedMaterial(std::shared_ptr<Material> material) {
    shared_.push_back(std::move(material));
    instances_.clear();
    instanced_ = false;
}

Material* Renderer::sharedMaterial() const {
    Material* m = shared_.empty() ? nullptr : shared_.front().get();
    return m && !m->IsDestroyed() ? m : nullptr;
}

// A destroyed material (its bundle unloaded) gets no copy.
const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    if (!instanced_) {
        instances_.clear();
        for (auto& m : shared_)
            if (!m->IsDestroyed()) instances_.push_back(m->Clone(m->name() + " (Instance)"));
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
                r.AddOwnedMaterial(std::make_shared<Material>(&Shader::Require(shader), shader));
            }
        });
    return true;
}();
}  // namespace

}  // namespace Engine
