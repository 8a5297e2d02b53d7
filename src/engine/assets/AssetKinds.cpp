#include "engine/assets/AssetKinds.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/assets/Mp4Header.h"
#include "engine/render/Material.h"
#include "engine/assets/PngSize.h"
#include "engine/media/Timeline.h"

#include "engine/util/TextCompare.h"
#include "engine/ui/Font.h"

namespace Engine {

ENGINE_DEFINE_ASSET_KIND(Template, "Engine.Template", Asset)
ENGINE_DEFINE_ASSET_KIND(TextAsset, "Engine.TextAsset", Asset)
ENGINE_DEFINE_ASSET_KIND(DataAsset, "Engine.DataAsset", Asset)
ENGINE_DEFINE_ASSET_KIND(Texture, "Engine.Texture", Asset)
ENGINE_DEFINE_ASSET_KIND(Sprite, "Engine.Sprite", Asset)
ENGINE_DEFINE_ASSET_KIND(VideoClip, "Engine.VideoClip", Asset)
ENGINE_DEFINE_ASSET_KIND(TimelineAsset, "Engine.TimelineAsset", Asset)
ENGINE_DEFINE_ASSET_KIND(AssetBundleManifest, "Engine.AssetBundleManifest", Asset)

namespace {

bool IEquals(std::string_view a, std::string_view b) { return EqualsIgnoreCase(a, b); }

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

struct FactoryTable {
    std::mutex mutex;
    std::map<std::string, DataAsset::Factory, std::less<>> byName;
};
FactoryTable& Factories() {
    static FactoryTable t;
    return t;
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
        if (IEquals(ext, e)) return k;
    return AssetKind::None;
}

std::string_view EntryStem(std::string_view entryPath) {
    auto name = FileName(entryPath);
    auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

void DataAsset::RegisterFactory(const std::string& typeName, Factory factory) {
    auto& t = Factories();
    std::lock_guard lock(t.mutex);
    t.byName[typeName] = std::move(factory);
}

const DataAsset::Factory* DataAsset::FindFactory(std::string_view typeName) {
    auto& t = Factories();
    std::lock_guard lock(t.mutex);
    auto it = t.byName.find(typeName);
    return it == t.byName.end() ? nullptr : &it->second;
}

std::vector<std::shared_ptr<Asset>> MakeAssets(std::string_view entryPath, AssetKind kind, std::string bytes,
                                               std::string& error) {
    std::vector<std::shared_ptr<Asset>> out;
    std::string name(EntryStem(entryPath));
    auto parseJson = [&](nlohmann::json& j) {
        j = nlohmann::json::parse(bytes, nullptr, false);
        if (j.is_discarded()) {
            error = "invalid JSON in " + std::string(entryPath);
            return false;
        }
        return true;
    };
    nlohmann::json j;
    try {
        switch (kind) {
            case AssetKind::None:
            case AssetKind::Scene:  // scenes load through the scene manager, never as assets
                break;
            case AssetKind::Template:
                if (parseJson(j)) out.push_back(std::make_shared<Template>(name, std::move(j)));
                break;
            case AssetKind::Text:
                out.push_back(std::make_shared<TextAsset>(name, std::move(bytes)));
                break;
            case AssetKind::Data: {
                if (!parseJson(j)) break;
                if (!j.is_object()) {
                    error = "data asset is not a JSON object: " + std::string(entryPath);
                    break;
                }
                std::shared_ptr<DataAsset> asset;
                auto type = j.find("type");
                if (type != j.end() && type->is_string()) {
                    const DataAsset::Factory* f = DataAsset::FindFactory(type->get_ref<const std::string&>());
                    if (!f) {
                        error = "unknown data asset type " + type->get<std::string>() + " in " + std::string(entryPath);
                        break;
                    }
                    asset = (*f)(name);
                } else {
                    asset = std::make_shared<DataAsset>(name);
                }
                asset->Read(j);
                out.push_back(std::move(asset));
                break;
            }
            case AssetKind::Texture: {
                int w = 0, h = 0;
                std::string why;
                if (!ReadPngSize(bytes.data(), bytes.size(), w, h, why)) {
                    error = why + ": " + std::string(entryPath);
                    break;
                }
                auto tex = std::make_shared<Texture>(name, int(w), int(h));
                auto sprite = std::make_shared<Sprite>(name, Ref<Texture>(tex.get()), int(w), int(h));
                out.push_back(std::move(tex));
                out.push_back(std::move(sprite));
                break;
            }
            case AssetKind::Audio:
                out.push_back(AudioClip::FromFile(name, bytes));
                break;
            case AssetKind::Video: {
                // A video whose header cannot be read still loads; it just has no length.
                double length = 0;
                std::string why;
                if (!ReadMp4Duration(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), length, why))
                    Log::Warning(why + ": " + std::string(entryPath));
                out.push_back(std::make_shared<VideoClip>(name, bytes.size(), length));
                break;
            }
            case AssetKind::Timeline:
                if (parseJson(j)) out.push_back(std::make_shared<TimelineAsset>(name, std::move(j)));
                break;
            case AssetKind::Material:
                if (parseJson(j)) out.push_back(std::make_shared<Material>(name, std::move(j)));
                break;
            case AssetKind::Font:
                if (auto font = UI::MakeFont(entryPath, name, std::move(bytes), error)) out.push_back(std::move(font));
                break;
            case AssetKind::Manifest: {
                // Declaration order of the bundles is kept.
                auto oj = nlohmann::ordered_json::parse(bytes, nullptr, false);
                if (oj.is_discarded()) {
                    error = "invalid JSON in " + std::string(entryPath);
                    break;
                }
                auto m = std::make_shared<AssetBundleManifest>(name);
                m->Read(oj);
                out.push_back(std::move(m));
                break;
            }
        }
    } catch (const std::exception& e) {
        out.clear();
        error = std::string(entryPath) + ": " + e.what();
    }
    return out;
}

}  // namespace Engine
