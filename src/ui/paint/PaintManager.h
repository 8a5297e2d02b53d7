#pragma once
// Paints brush points into the mask texture of every registered Paintable. Points gathered during
// a frame are uploaded once and painted in the end-of-frame step; each paint reads the mask as it
// was (kept in the paintable's support texture) and writes the updated one.
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/GraphicsBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/util/Color.h"

namespace HostFramework {

class Paintable;

class PaintManager : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.PaintManager")
public:
    PaintManager();

    Engine::Ref<Engine::Shader> texturePaint;
    Engine::Ref<Engine::Shader> extendIslands;  // carried, not used
    float maskRadius = 1.f;
    float blend = 1.f;
    Engine::Color maskColor{0.f, 0.f, 0.f, 0.f};
    std::vector<Engine::Ref<Paintable>> paintables;

    void Awake() override;
    void LateUpdate() override;  // the end-of-frame step

    void paint(const glm::vec3& position, float strength);
    void Register(Paintable* p);
    void Unregister(Paintable* p);
    void initTextures(Paintable* p);
    // Without a colour it paints opaque red.
    void ActionPaint(Paintable* p, float radius, std::optional<Engine::Color> color);

    const Engine::CommandBuffer& command() const { return command_; }
    size_t cachedPoints() const { return cache_.size(); }

private:
    Engine::Material& PaintMaterial() const;
    void Upload();
    void ReleaseBuffer();

    const int prepareUV_, painterPosition_, blend_, strength_, radius_, blendOp_, painterColor_, mainTex_, offsetUV_,
        uvIslands_, paintBuffer_, bufferSize_;
    std::shared_ptr<Engine::Material> paintMaterial_;
    Engine::CommandBuffer command_;
    std::vector<glm::vec4> cache_;
    std::shared_ptr<Engine::GraphicsBuffer> computeBuffer_;
};

}  // namespace HostFramework
