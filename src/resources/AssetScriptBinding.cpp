// Script exposure of the engine's asset types: what a script needs to use what a load gives it.
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/assets/VideoClip.h"
#include "engine/media/TimelineAsset.h"
#include "lua/Lua.h"

namespace HostFramework {
namespace {

// Turns the optional type name of a script into an engine type. No name means any asset, while an
// unknown name raises an error, so a misspelled type does not look like a missing asset.
const Engine::AssetType& KindNamed(const std::optional<std::string>& name) {
    if (!name) return Engine::AssetType::Object();
    const Engine::AssetType* t = Engine::AssetType::Find(*name);
    if (!t) throw Engine::ArgumentError("unknown asset type " + *name);
    return *t;
}

Lua::Registration reg([] {
    using namespace Engine;
    using Names = const std::vector<std::string>&;  // a name list comes back as one array
    Lua::Class<AssetBundle>("Engine.AssetBundle")
        .Base<Object>()
        .Method("GetAllAssetNames", [](AssetBundle& b) -> Names { return b.GetAllAssetNames(); })
        .Method("GetAllScenePaths", [](AssetBundle& b) -> Names { return b.GetAllScenePaths(); })
        .Method("Contains", [](AssetBundle& b, const std::string& name) { return b.Contains(name); })
        .Method("LoadAsset",
                [](AssetBundle& b, const std::string& name, std::optional<std::string> type) {
                    return b.LoadAsset(name, KindNamed(type));
                })
        .Method("Unload", [](AssetBundle& b, bool unloadAllLoadedObjects) { b.Unload(unloadAllLoadedObjects); });
    Lua::Class<AssetBundleManifest>("Engine.AssetBundleManifest")
        .Base<Object>()
        .Method("GetDirectDependencies",
                [](AssetBundleManifest& m, const std::string& bundle) -> Names { return m.GetDirectDependencies(bundle); })
        .Method("GetAllAssetBundles", [](AssetBundleManifest& m) -> Names { return m.GetAllAssetBundles(); });
    Lua::Class<Template>("Engine.Template").Base<Object>();
    Lua::Class<TextAsset>("Engine.TextAsset")
        .Base<Object>()
        .Property("text", [](TextAsset& t) { return t.text(); })
        .Property("bytes", [](TextAsset& t) { return Lua::Bytes(t.bytes().begin(), t.bytes().end()); });
    Lua::Class<DataAsset>("Engine.DataAsset").Base<Object>();
    Lua::Class<Texture>("Engine.Texture")
        .Base<Object>()
        .Property("width", [](Texture& t) { return t.width(); })
        .Property("height", [](Texture& t) { return t.height(); });
    Lua::Class<Sprite>("Engine.Sprite")
        .Base<Object>()
        .Property("texture", [](Sprite& s) { return s.texture(); })
        .Property("width", [](Sprite& s) { return s.width(); })
        .Property("height", [](Sprite& s) { return s.height(); });
    Lua::Class<VideoClip>("Engine.VideoClip").Base<Object>().Property("length", [](VideoClip& v) { return v.length(); });
    Lua::Class<TimelineAsset>("Engine.TimelineAsset").Base<Object>();
});

}  // namespace
}  // namespace HostFramework
