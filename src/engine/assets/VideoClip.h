#pragma once
// A video (".mp4"); its length in seconds comes from the movie header, 0 when it has none.
#include <cstddef>
#include <string>

#include "engine/assets/Asset.h"

namespace Engine {

class VideoClip : public Asset {
    ENGINE_ASSET_KIND("Engine.VideoClip")
public:
    VideoClip(std::string name, size_t byteLength, double length = 0)
        : Asset(std::move(name)), byteLength_(byteLength), length_(length) {}
    size_t byteLength() const { return byteLength_; }
    double length() const { return length_; }

private:
    size_t byteLength_;
    double length_;
};

}  // namespace Engine
