#pragma once
// A data asset listing subtitle texts ({"type": "HostFramework.SubtitlesAsset", "Subtitles": [...]}).
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"

namespace HostFramework {

class SubtitlesAsset : public Engine::DataAsset {
    ENGINE_ASSET_KIND("HostFramework.SubtitlesAsset")
public:
    using DataAsset::DataAsset;
    std::vector<std::string> Subtitles;
    void Read(const nlohmann::json& data) override;
};

}  // namespace HostFramework
