#pragma once
// A texture the graphics passes draw into. Its texels live on the CPU as RGBA floats, row 0 at
// texture coordinate v = 0. Released texels are made again (cleared) when the texture is next used.
#include <filesystem>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/Texture.h"

namespace Engine {

class RenderTexture : public Texture {
    ENGINE_ASSET_KIND("Engine.RenderTexture")
public:
    enum class Filter { Point, Bilinear };
    // `depth`: the bits of a depth buffer, which the stand-in's passes never use.
    RenderTexture(int width, int height, int depth = 0, Filter filter = Filter::Bilinear);

    Filter filterMode = Filter::Bilinear;

    bool IsCreated() const { return !texels_.empty(); }
    // Makes the texels (all zero) when they are not there.
    void Create();
    // Frees the texels.
    void Release();

    glm::vec4 GetPixel(int x, int y) const;  // zero outside, or when released
    void SetPixel(int x, int y, const glm::vec4& c);
    // The texel under a texture coordinate (nearest).
    glm::vec4 Sample(glm::vec2 uv) const;
    // Every texel, row by row; creates them first.
    std::vector<glm::vec4>& texels();

    // Writes the texels as an 8-bit RGBA PNG through the durable writer, the top row being v = 1 so
    // that the picture looks like the textured face seen from the front. Throws std::runtime_error.
    void WritePng(const std::filesystem::path& path) const;

private:
    std::vector<glm::vec4> texels_;
};

}  // namespace Engine
