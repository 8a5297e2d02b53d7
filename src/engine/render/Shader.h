#pragma once
// Shaders are assets found by name. A shader's pass is CPU code that draws one sub-mesh of a mesh
// into a render texture; it reads its inputs from the material. Property names map to process-wide
// integer ids.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/assets/Asset.h"

namespace Engine {

class Material;
class Mesh;
class RenderTexture;

struct DrawCall {
    RenderTexture& target;
    const Mesh& mesh;
    size_t subMesh;
    glm::mat4 localToWorld;
    const Material& material;
};

class Shader : public Asset {
    ENGINE_ASSET_KIND("Engine.Shader")
public:
    using Pass = std::function<void(const DrawCall&)>;
    Shader(std::string name, Pass pass) : Asset(std::move(name)), pass_(std::move(pass)) {}
    void Draw(const DrawCall& call) const {
        if (pass_) pass_(call);
    }

    // Adds a shader under its name (replacing one of the same name); the registry owns it.
    static Shader* Register(const std::string& name, Pass pass);
    // Nothing for an unknown name.
    static Shader* Find(std::string_view name);
    // For names that data asks for: ArgumentError "no shader <name>" for an unknown name.
    static Shader& Require(std::string_view name);
    static int PropertyToID(std::string_view name);

private:
    Pass pass_;
};

}  // namespace Engine
