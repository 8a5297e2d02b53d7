#pragma once
// A picture's size; a ".png" entry gives its texture first, then the sprite over it.
#include <string>

#include "engine/assets/Asset.h"

namespace Engine {

class Texture : public Asset {
    ENGINE_ASSET_KIND("Engine.Texture")
public:
    Texture(std::string name, int width, int height) : Asset(std::move(name)), width_(width), height_(height) {}
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
};

}  // namespace Engine
