#include "engine/render/Graphics.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

namespace Engine {

namespace {
Graphics::Counters& Count() {
    static Graphics::Counters c;
    return c;
}

// A command naming a destroyed object does nothing, as a device would skip a freed resource.
struct Runner {
    RenderTexture* target = nullptr;

    void operator()(const CommandBuffer::SetRenderTargetCmd& c) {
        target = c.target.get();
        if (target) target->Create();
    }
    void operator()(const CommandBuffer::DrawRendererCmd& c) const {
        Renderer* r = c.renderer.get();
        Material* m = c.material.get();
        if (!target || !r || !m || !r->mesh || !m->shader() || c.subMesh < 0) return;
        Graphics::Record(Graphics::Event::Draw);
        m->shader()->Draw(DrawCall{*target, *r->mesh, size_t(c.subMesh), r->localToWorldMatrix(), *m});
    }
    void operator()(const CommandBuffer::CopyTextureCmd& c) const {
        RenderTexture* src = c.source.get();
        RenderTexture* dst = c.destination.get();
        if (!src || !dst) return;
        if (src->width() != dst->width() || src->height() != dst->height()) {
            Log::Error("CopyTexture: source and destination sizes differ");
            return;
        }
        Graphics::Record(Graphics::Event::Copy);
        const auto& from = src->texels();
        std::copy(from.begin(), from.end(), dst->texels().begin());
    }
};
}  // namespace

void Graphics::ExecuteCommandBuffer(const CommandBuffer& buffer) {
    Record(Event::Execute);
    Runner run;
    for (const auto& c : buffer.commands()) std::visit(run, c);
}

void Graphics::Record(Event e, int bytes) {
    auto& c = Count();
    switch (e) {
        case Event::Upload:
            ++c.uploads;
            c.uploadedBytes += uint64_t(bytes);
            break;
        case Event::Execute: ++c.executions; break;
        case Event::Draw: ++c.draws; break;
        case Event::Copy: ++c.copies; break;
    }
}

const Graphics::Counters& Graphics::counters() { return Count(); }
void Graphics::ResetCounters() { Count() = {}; }

}  // namespace Engine
