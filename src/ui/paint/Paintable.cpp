#include "ui/paint/Paintable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/render/Shader.h"
#include "lua/Lua.h"
#include "ui/paint/PaintManager.h"

namespace HostFramework {

Paintable::Paintable() : maskTextureID_(Engine::Shader::PropertyToID("_Mask")) {}

void Paintable::Start() {
    using Engine::RenderTexture;
    auto make = [this] {
        return std::make_shared<RenderTexture>(TEXTURE_SIZE, TEXTURE_SIZE, 0, RenderTexture::Filter::Bilinear);
    };
    maskRenderTexture = make();
    extendIslandsRenderTexture = make();
    uvIslandsRenderTexture = make();
    supportTexture = make();
    rend_ = gameObject()->GetComponent<Engine::Renderer>();
    Engine::Material* material = rend_ ? rend_->material() : nullptr;
    if (!material) throw Engine::NullReference("Object reference not set to an instance of an object");
    material->SetTexture(maskTextureID_, maskRenderTexture.get());
    PaintManager* m = mgr.get();
    if (!m) throw Engine::NullReference("Object reference not set to an instance of an object");
    m->initTextures(this);
    m->Register(this);
    inited_ = true;
}

void Paintable::OnDisable() {
    if (!inited_) return;
    maskRenderTexture->Release();
    uvIslandsRenderTexture->Release();
    extendIslandsRenderTexture->Release();
    supportTexture->Release();
}

// A destroyed paintable leaves its manager's list, so the end-of-frame step never meets it.
void Paintable::OnDestroy() {
    if (PaintManager* m = mgr.get()) m->Unregister(this);
}

namespace {
const bool registered = [] {
    Engine::Types::Register<Paintable>("HostFramework.Paintable")
        .Field("TEXTURE_SIZE", &Paintable::TEXTURE_SIZE)
        .Field("extendsIslandOffset", &Paintable::extendsIslandOffset)
        .Field("mgr", &Paintable::mgr);
    return true;
}();

// Known to the scripts as a type only, so a script can hand one to its manager.
Lua::Registration reg([] { Lua::Class<Paintable>("HostFramework.Paintable").Base<Engine::Component>(); });
}  // namespace

}  // namespace HostFramework
