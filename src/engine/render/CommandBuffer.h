#pragma once
// A recorded list of graphics commands, run by Graphics::ExecuteCommandBuffer.
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class Material;
class Renderer;
class RenderTexture;

class CommandBuffer {
public:
    struct SetRenderTargetCmd {
        Ref<RenderTexture> target;
    };
    struct DrawRendererCmd {
        Ref<Renderer> renderer;
        Ref<Material> material;
        int subMesh = 0;
    };
    struct CopyTextureCmd {
        Ref<RenderTexture> source, destination;
    };
    using Command = std::variant<SetRenderTargetCmd, DrawRendererCmd, CopyTextureCmd>;

    explicit CommandBuffer(std::string name = "") : name(std::move(name)) {}
    std::string name;

    void SetRenderTarget(RenderTexture* target);
    void DrawRenderer(Renderer* renderer, Material* material, int subMesh = 0);
    void CopyTexture(RenderTexture* source, RenderTexture* destination);
    // Forgets the commands (keeping the list's storage for the next recording).
    void Clear() { commands_.clear(); }
    const std::vector<Command>& commands() const { return commands_; }

private:
    std::vector<Command> commands_;
};

}  // namespace Engine
