#pragma once
// An object whose mask texture a PaintManager paints into. On its first frame it makes its
// textures, hands the mask to its renderer's material as "_Mask" and registers with `mgr`.
#include <memory>

#include "engine/core/Component.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

namespace HostFramework {

class PaintManager;

class Paintable : public Engine::Component {
    ENGINE_TYPE_NAME("HostFramework.Paintable")
public:
    int TEXTURE_SIZE = 512;
    float extendsIslandOffset = 1.f;  // not read
    std::shared_ptr<Engine::RenderTexture> extendIslandsRenderTexture, uvIslandsRenderTexture, maskRenderTexture,
        supportTexture;
    Engine::Ref<PaintManager> mgr;

    Engine::RenderTexture* getMask() const { return maskRenderTexture.get(); }
    Engine::RenderTexture* getUVIslands() const { return uvIslandsRenderTexture.get(); }
    Engine::RenderTexture* getExtend() const { return extendIslandsRenderTexture.get(); }
    Engine::RenderTexture* getSupport() const { return supportTexture.get(); }
    Engine::Renderer* getRenderer() const { return rend_.get(); }

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Renderer> rend_;
    int maskTextureID_;
    bool inited_ = false;

public:
    Paintable();
};

}  // namespace HostFramework
