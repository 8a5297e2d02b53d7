#include "ui/paint/PaintManager.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "engine/render/Graphics.h"
#include "engine/util/VectorColorJson.h"
#include "lua/Lua.h"
#include "lua/ValueTypes.h"
#include "ui/paint/Paintable.h"

namespace HostFramework {

using Engine::Shader;

PaintManager::PaintManager()
    : prepareUV_(Shader::PropertyToID("_PrepareUV")),
      painterPosition_(Shader::PropertyToID("_PainterPosition")),
      blend_(Shader::PropertyToID("_Blend")),
      strength_(Shader::PropertyToID("_Strength")),
      radius_(Shader::PropertyToID("_Radius")),
      blendOp_(Shader::PropertyToID("_BlendOp")),
      painterColor_(Shader::PropertyToID("_PainterColor")),
      mainTex_(Shader::PropertyToID("_MainTex")),
      offsetUV_(Shader::PropertyToID("_OffsetUV")),
      uvIslands_(Shader::PropertyToID("_UVIslands")),
      paintBuffer_(Shader::PropertyToID("_PaintBuffer")),
      bufferSize_(Shader::PropertyToID("_BufferSize")) {}

void PaintManager::Awake() {
    paintMaterial_ = std::make_shared<Engine::Material>(texturePaint.get(), "PaintMaterial");
    command_.name = "CommmandBuffer - " + gameObject()->name();
}

void PaintManager::paint(const glm::vec3& position, float strength) { cache_.emplace_back(position, strength); }

void PaintManager::Register(Paintable* p) {
    if (!p) throw Engine::NullReference("Register: no paintable");
    paintables.emplace_back(p);
}

void PaintManager::Unregister(Paintable* p) {
    // Matches by identity, so a destroyed paintable's entry goes too.
    auto it = std::find_if(paintables.begin(), paintables.end(), [p](const Engine::Ref<Paintable>& r) { return r.raw() == p; });
    if (it != paintables.end()) paintables.erase(it);
}

// The paint material is made by Awake: a manager on an object that was never active has none yet.
Engine::Material& PaintManager::PaintMaterial() const {
    if (!paintMaterial_) throw Engine::NullReference("Object reference not set to an instance of an object");
    return *paintMaterial_;
}

void PaintManager::initTextures(Paintable* p) {
    if (!p) throw Engine::NullReference("initTextures: no paintable");
    Engine::Material& material = PaintMaterial();
    command_.SetRenderTarget(p->getMask());
    command_.SetRenderTarget(p->getSupport());
    material.SetFloat(prepareUV_, 1.f);
    command_.DrawRenderer(p->getRenderer(), &material, 0);
    Engine::Graphics::ExecuteCommandBuffer(command_);
    command_.Clear();
}

void PaintManager::Upload() {
    computeBuffer_ = std::make_shared<Engine::GraphicsBuffer>(int(cache_.size()), int(sizeof(glm::vec4)));
    computeBuffer_->SetData(cache_);
}

void PaintManager::ReleaseBuffer() {
    if (computeBuffer_) computeBuffer_->Release();
    computeBuffer_.reset();
}

void PaintManager::ActionPaint(Paintable* p, float radius, std::optional<Engine::Color> color) {
    if (!p) throw Engine::NullReference("ActionPaint: no paintable");
    Engine::Material& material = PaintMaterial();
    // Outside the end-of-frame step there is no uploaded buffer: paint the points gathered so far
    // from a buffer of this call's own (they stay in the cache for the step).
    struct Temporary {
        PaintManager& m;
        bool owned = false;
        ~Temporary() {
            if (owned) m.ReleaseBuffer();
        }
    } temporary{*this};
    if (!computeBuffer_ && !cache_.empty()) {
        Upload();
        temporary.owned = true;
    }
    material.SetBuffer(paintBuffer_, computeBuffer_.get());
    material.SetInt(bufferSize_, computeBuffer_ ? computeBuffer_->count() : 0);
    material.SetFloat(prepareUV_, 0.f);
    material.SetFloat(blend_, blend);
    material.SetFloat(radius_, radius);
    material.SetTexture(mainTex_, p->getSupport());
    material.SetColor(painterColor_, color.value_or(Engine::Color{1.f, 0.f, 0.f, 1.f}));
    command_.SetRenderTarget(p->getMask());
    command_.DrawRenderer(p->getRenderer(), &material, 0);
    command_.SetRenderTarget(p->getSupport());
    command_.CopyTexture(p->getMask(), p->getSupport());
    Engine::Graphics::ExecuteCommandBuffer(command_);
    command_.Clear();
}

void PaintManager::LateUpdate() {
    if (cache_.empty()) return;
    // Whatever a paint throws, the frame's buffer is released and its points are gone.
    struct EndOfStep {
        PaintManager& m;
        ~EndOfStep() {
            m.ReleaseBuffer();
            m.cache_.clear();
        }
    } end{*this};
    Upload();
    for (size_t i = 0; i < paintables.size(); ++i)
        if (Paintable* p = paintables[i].get()) ActionPaint(p, maskRadius, maskColor);
}

namespace {

Engine::Shader* ShaderNamed(const nlohmann::json& v) { return &Shader::Require(v.get<std::string>()); }

const bool registered = [] {
    using Engine::Component;
    using Engine::FieldContext;
    Engine::Types::Register<PaintManager>("HostFramework.PaintManager")
        .Field("texturePaint",
               [](Component& c, const nlohmann::json& v, const FieldContext&) {
                   static_cast<PaintManager&>(c).texturePaint = ShaderNamed(v);
               })
        .Field("extendIslands",
               [](Component& c, const nlohmann::json& v, const FieldContext&) {
                   static_cast<PaintManager&>(c).extendIslands = ShaderNamed(v);
               })
        .Field("maskRadius", &PaintManager::maskRadius)
        .Field("blend", &PaintManager::blend)
        .Field("maskColor", [](Component& c, const nlohmann::json& v, const FieldContext&) {
            static_cast<PaintManager&>(c).maskColor = Engine::ReadColor(v);
        });
    return true;
}();

Lua::Registration reg([] {
    Lua::Class<PaintManager>("HostFramework.PaintManager")
        .Base<Engine::Component>()
        .Method("paint", &PaintManager::paint)
        .Method("Register", &PaintManager::Register)
        .Method("Unregister", &PaintManager::Unregister)
        .Method("initTextures", &PaintManager::initTextures)
        .Method("ActionPaint", [](PaintManager& m, Paintable* p, float radius,
                                  std::optional<Engine::Color> color) { m.ActionPaint(p, radius, color); })
        .Method("LateUpdate", &PaintManager::LateUpdate)
        .Property("texturePaint", [](PaintManager& m) { return m.texturePaint.get(); },
                  [](PaintManager& m, Engine::Shader* s) { m.texturePaint = s; })
        .Property("extendIslands", [](PaintManager& m) { return m.extendIslands.get(); },
                  [](PaintManager& m, Engine::Shader* s) { m.extendIslands = s; })
        .Property("maskRadius", &PaintManager::maskRadius)
        .Property("blend", &PaintManager::blend)
        .Property("maskColor", &PaintManager::maskColor)
        .Property(
            "paintables",
            [](PaintManager& m) {
                std::vector<Paintable*> out;
                for (auto& p : m.paintables)
                    if (Paintable* live = p.get()) out.push_back(live);
                return out;
            },
            // A destroyed paintable in the list reads as nothing and is left out.
            [](PaintManager& m, const std::vector<Paintable*>& list) {
                m.paintables.clear();
                for (Paintable* p : list)
                    if (p) m.paintables.emplace_back(p);
            });
});

}  // namespace
}  // namespace HostFramework
