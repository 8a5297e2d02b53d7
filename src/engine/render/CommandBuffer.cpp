#include "engine/render/CommandBuffer.h"

#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

namespace Engine {

void CommandBuffer::SetRenderTarget(RenderTexture* target) { commands_.push_back(SetRenderTargetCmd{Ref<RenderTexture>(target)}); }

void CommandBuffer::DrawRenderer(Renderer* renderer, Material* material, int subMesh) {
    commands_.push_back(DrawRendererCmd{Ref<Renderer>(renderer), Ref<Material>(material), subMesh});
}

void CommandBuffer::CopyTexture(RenderTexture* source, RenderTexture* destination) {
    commands_.push_back(CopyTextureCmd{Ref<RenderTexture>(source), Ref<RenderTexture>(destination)});
}

}  // namespace Engine
