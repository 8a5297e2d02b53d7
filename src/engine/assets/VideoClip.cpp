#include "engine/assets/VideoClip.h"

#include <cstdint>
#include <span>

#include "engine/assets/AssetMakers.h"
#include "engine/assets/Mp4Header.h"
#include "engine/core/Log.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(VideoClip, "Engine.VideoClip", Asset)

namespace {

std::vector<std::shared_ptr<Asset>> MakeVideoClip(std::string_view entryPath, std::string name, std::string bytes,
                                                  std::string&) {
    // A video whose header cannot be read still loads; it just has no length.
    double length = 0;
    std::string why;
    if (!ReadMp4Duration(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), length, why))
        Log::Warning(why + ": " + std::string(entryPath));
    return {std::make_shared<VideoClip>(std::move(name), bytes.size(), length)};
}

[[maybe_unused]] const bool registered = [] {
    AssetMakers::Register(AssetKind::Video, MakeVideoClip);
    return true;
}();

}  // namespace

}  // namespace Engine
