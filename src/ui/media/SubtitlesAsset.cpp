#include "ui/media/SubtitlesAsset.h"

#include "lua/Class.h"

namespace HostFramework {

ENGINE_DEFINE_ASSET_KIND(SubtitlesAsset, "HostFramework.SubtitlesAsset", Engine::DataAsset)

void SubtitlesAsset::Read(const nlohmann::json& data) {
    DataAsset::Read(data);
    Subtitles = data.value("Subtitles", std::vector<std::string>());
}

namespace {
[[maybe_unused]] const bool registered = [] {
    Engine::DataAsset::Register<SubtitlesAsset>();
    return true;
}();
Lua::Registration reg([] {
    Lua::Class<SubtitlesAsset>("HostFramework.SubtitlesAsset").Base<Engine::DataAsset>().Property("Subtitles", &SubtitlesAsset::Subtitles);
});
}  // namespace

}  // namespace HostFramework
