#pragma once
// Text and raw bytes (".txt", ".bytes", ".json", ".lua"); binary-safe.
#include <string>

#include "engine/assets/Asset.h"

namespace Engine {

class TextAsset : public Asset {
    ENGINE_ASSET_KIND("Engine.TextAsset")
public:
    TextAsset(std::string name, std::string bytes) : Asset(std::move(name)), bytes_(std::move(bytes)) {}
    const std::string& text() const { return bytes_; }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

}  // namespace Engine
