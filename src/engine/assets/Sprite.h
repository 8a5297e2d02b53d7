#pragma once
// The sprite over a whole texture; a ".png" entry gives its texture first, then this sprite.
#include <string>

#include "engine/assets/Asset.h"
#include "engine/assets/Texture.h"

namespace Engine {

class Sprite : public Asset {
    ENGINE_ASSET_KIND("Engine.Sprite")
public:
    Sprite(std::string name, Ref<Texture> texture, int width, int height)
        : Asset(std::move(name)), texture_(std::move(texture)), width_(width), height_(height) {}
    const Ref<Texture>& texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    Ref<Texture> texture_;
    int width_, height_;
};

}  // namespace Engine
