#pragma once
// Draws a mesh with materials. The shared materials are the renderer's own, made from scene data;
// `materials()` gives copies of them, made on first use, so that changing a copy leaves the shared
// material as it was.
#include <memory>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace Engine {

class Renderer : public Component {
    ENGINE_TYPE_NAME("Engine.Renderer")
public:
    std::shared_ptr<Mesh> mesh;

    // The first shared material; nothing without materials or once it is destroyed.
    Material* sharedMaterial() const;
    // A material made for this renderer alone (from scene data); the renderer owns it.
    void AddOwnedMaterial(std::shared_ptr<Material> material);

    const std::vector<std::shared_ptr<Material>>& materials();
    Material* material();  // the first instance, or nothing without materials

    // The object's transform chain as one matrix (translation, rotation, scale of each level).
    glm::mat4 localToWorldMatrix() const;

private:
    std::vector<std::shared_ptr<Material>> shared_;
    std::vector<std::shared_ptr<Material>> instances_;
    bool instanced_ = false;
};

}  // namespace Engine
