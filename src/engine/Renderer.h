#pragma once
// Draws a mesh with materials. The shared materials may be used by other renderers; `materials()`
// gives the renderer's own copies of them, made on first use, so changing those touches only this
// object.
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Mesh.h"

namespace Engine {

class Renderer : public Component {
    ENGINE_TYPE_NAME("Engine.Renderer")
public:
    std::shared_ptr<Mesh> mesh;

    const std::vector<Ref<Material>>& sharedMaterials() const { return shared_; }
    Material* sharedMaterial() const { return shared_.empty() ? nullptr : shared_.front().get(); }
    void SetSharedMaterials(std::vector<Ref<Material>> materials);
    // A material made for this renderer alone (from scene data); the renderer owns it.
    void AddOwnedMaterial(std::shared_ptr<Material> material);

    const std::vector<std::shared_ptr<Material>>& materials();
    Material* material();  // the first instance, or nothing without materials
    bool hasInstances() const { return instanced_; }

    // The object's transform chain as one matrix (translation, rotation, scale of each level).
    glm::mat4 localToWorldMatrix() const;

private:
    std::vector<Ref<Material>> shared_;
    std::vector<std::shared_ptr<Material>> owned_;
    std::vector<std::shared_ptr<Material>> instances_;
    bool instanced_ = false;
};

}  // namespace Engine
