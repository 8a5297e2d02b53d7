#include "engine/assets/AssetKinds.h"

#include <utility>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/util/TextCompare.h"

namespace Engine {

namespace {

std::string_view Extension(std::string_view path) {
    auto slash = path.find_last_of('/');
    auto dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    return path.substr(dot);
}

std::string_view FileName(std::string_view path) {
    auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

AssetKind KindOfEntry(std::string_view entryPath) {
    if (FileName(entryPath) == AssetBundleManifest::kEntryName) return AssetKind::Manifest;
    auto ext = Extension(entryPath);
    static const std::pair<std::string_view, AssetKind> kinds[] = {
        {".prefab", AssetKind::Template}, {".scene", AssetKind::Scene},     {".asset", AssetKind::Data},
        {".txt", AssetKind::Text},        {".bytes", AssetKind::Text},      {".json", AssetKind::Text},
        {".lua", AssetKind::Text},        {".png", AssetKind::Texture},     {".wav", AssetKind::Audio},
        {".ogg", AssetKind::Audio},       {".mp4", AssetKind::Video},       {".playable", AssetKind::Timeline},
        {".mat", AssetKind::Material},    {".font", AssetKind::Font},       {".ttf", AssetKind::Font},
        {".otf", AssetKind::Font},
    };
    for (auto& [e, k] : kinds)
        if (EqualsIgnoreCase(ext, e)) return k;
    return AssetKind::None;
}

std::string_view EntryStem(std::string_view entryPath) {
    auto name = FileName(entryPath);
    auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

}  // namespace Engine
