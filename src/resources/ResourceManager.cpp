#include "resources/ResourceManager.h"

#include <unicode/unistr.h>
#include <unicode/locid.h>

#include "app/AppConst.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Template.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Types.h"
#include "resources/AssetManager.h"
#include "resources/BundleManager.h"
#include "resources/LoadManager.h"
#include "resources/ResourceView.h"
#include "resources/SceneLoadManger.h"

namespace HostFramework {

namespace {

// Pure ASCII text is lowered byte by byte; anything else goes through ICU with the root locale, so
// the result does not depend on the user's language. A Turkish locale, for one, would lower "I" to
// a dotless letter and change the path.
std::string LowerInvariant(const std::string& s) {
    bool ascii = true;
    for (unsigned char c : s) ascii = ascii && c < 0x80;
    if (ascii) {
        std::string out = s;
        for (auto& c : out)
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
        return out;
    }
    std::string out;
    icu::UnicodeString::fromUTF8(s).toLower(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// "UI/Scenes/Battle.scene" -> "Battle"
std::string FileNameWithoutExtension(const std::string& path) {
    auto slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last dot counts, so "a.b.scene" gives "a.b".
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Host objects are freed when released: a full collection has nothing left to do.
void CollectGarbage() {}

}  // namespace

// The bundles of the earlier state are dropped before the manifest is loaded. Passing false keeps
// objects already loaded from them alive, whereas Clear passes true and takes the objects too.
void ResourceManager::Initialize(const std::string& manifestName) {
    LoadResConfig();
    BundleManager::UnloadAllAssetBundles(false);
    BundleManager::Init(manifestName);
}

void ResourceManager::LoadResConfig() {
    const std::string file = Engine::GetApp().persistentDataPath + "/data/Lua" + configPath;
    auto text = LoadManager::LoadData(file, LoadSource::Data);
    // An unreadable file leaves the table as it was, while a broken one empties it below.
    if (!text) return;
    // The table comes with patches. A broken one is logged and read as empty, so the boot still
    // reaches the update that replaces it.
    auto table = nlohmann::json::parse(*text, nullptr, false);
    // Parsing with exceptions off marks bad text as discarded. Valid JSON of another kind, such as
    // an array, is refused as well, because GetAssetPath looks names up by key.
    if (table.is_discarded() || !table.is_object()) {
        Engine::Log::Error("LoadResConfig: " + file + " is not a JSON object; the alias table is empty");
        resourceConfig = nlohmann::json::object();
        return;
    }
    resourceConfig = std::move(table);
}

// A name without an alias comes back unchanged, so callers may pass a bundle path directly. An
// alias that is not a string raises InvalidCast.
std::string ResourceManager::GetAssetPath(const std::string& resName) const {
    auto it = resourceConfig.find(resName);
    if (it == resourceConfig.end()) return resName;
    if (!it->is_string()) throw Engine::InvalidCast("alias of " + resName + " is not a text");
    return it->get<std::string>();
}

// With an extension of ".ab", "UI/Main" and "ui/main.AB" both become "ui/main.ab". The extension
// is compared with the lowered path, so ExtName must itself be lower case to be recognised. The
// name "data" stays without an extension.
std::string ResourceManager::GetRealPath(const std::string& abName) {
    std::string path = LowerInvariant(abName);
    const std::string& ext = AppConst::ExtName;
    if (path == "data" || EndsWith(path, ext)) return path;
    return path + ext;
}

Engine::Ref<Engine::Object> ResourceManager::LoadAsset(const std::string& path, const std::string& name,
                                                       const Engine::AssetType* assetType, LoadSource source) {
    // The default is settled here, so the asset manager always receives a concrete type.
    if (!assetType) assetType = &Engine::Template::StaticAssetType();
    return AssetManager::Load(GetRealPath(path), name, assetType, source);
}

std::shared_ptr<LoadTaskR> ResourceManager::LoadAssetAsync(const std::string& path, const std::string& name,
                                                           const Engine::AssetType* assetType, LoadSource source) {
    if (!assetType) assetType = &Engine::Template::StaticAssetType();
    return AssetManager::LoadAsync(GetRealPath(path), name, assetType, source);
}

void ResourceManager::LoadScene(const std::string& loadScenePath, bool isAdditive) {
    // "UI/Battle" loads scene "Battle" from bundle "ui/battle" plus the extension: the bundle path
    // is lowered, the scene name keeps its case. Unlike GetRealPath, this appends the extension
    // without looking for one, so the path is given without it.
    SceneLoadManger::LoadScene(LowerInvariant(loadScenePath + AppConst::ExtName), FileNameWithoutExtension(loadScenePath),
                               isAdditive, LoadSource::Auto);
}

std::shared_ptr<LoadTaskR> ResourceManager::LoadSceneAsync(const std::string& loadSceneName, bool isAdditive) {
    return SceneLoadManger::LoadSceneAsync("scenes" + AppConst::ExtName, loadSceneName, isAdditive, LoadSource::Auto);
}

bool ResourceManager::FileExists(const std::string& path, LoadSource source) {
    // The extension is added here but not in GetFileSize, LoadData or LoadText, which take the
    // path as it stands.
    return LoadManager::FileExists(path + AppConst::ExtName, source);
}

int64_t ResourceManager::GetFileSize(const std::string& path, LoadSource source) {
    return LoadManager::GetFileSize(path, source);
}

std::optional<std::vector<uint8_t>> ResourceManager::LoadData(const std::string& path, LoadSource source) {
    return LoadManager::LoadData(path, source);
}

std::string ResourceManager::LoadLuaByteBuffer(const std::string& path, LoadSource source) {
    auto data = LoadManager::LoadBytesAsString(path, source);
    // An unreadable file and an empty file look the same to the caller; LoadData keeps them apart.
    return data ? std::move(*data) : std::string();
}

std::string ResourceManager::LoadText(const std::string& path, LoadSource source, const std::string* encoding) {
    return LoadManager::LoadText(path, source, encoding);
}

std::string ResourceManager::LoadText(const std::string& path) { return LoadManager::LoadText(path); }

void ResourceManager::Clear() {
    BundleManager::UnloadAllAssetBundles(true);
    CollectGarbage();
}

void ResourceManager::ClearAssetBundles(const std::string& bundlePath) {
    // The path is passed on without GetRealPath, so case and extension are the caller's business.
    BundleManager::UnloadAssetBundles(bundlePath, LoadSource::Auto);
    CollectGarbage();
}

void ResourceManager::ShowResourceView(bool show) {
    auto* go = gameObject();
    if (!go) return;
    auto* view = go->GetComponent<ResourceView>();
    // The view is created on the first request, even one to hide it, and from then on is only
    // switched on and off.
    if (!view) view = go->AddComponent<ResourceView>();
    view->setEnabled(show);
}

bool ResourceManager::IsShowResourceView() {
    auto* go = gameObject();
    auto* view = go ? go->GetComponent<ResourceView>() : nullptr;
    return view && view->enabled();
}

void ResourceManager::Update() {
    // Bundles are polled first, so an asset or scene load waiting for one can see it finished
    // within the same frame.
    BundleManager::Update();
    AssetManager::Update();
    SceneLoadManger::Update();
}

}  // namespace HostFramework

#include "lua/Lua.h"

namespace HostFramework {
namespace {

// Scripts name an asset kind by its full type name ("Engine.Sprite"); nothing means the default.
const Engine::AssetType* TypeNamed(const std::optional<std::string>& name) {
    // No name passes null on, which LoadAsset turns into the template type; an unknown name raises
    // an error instead of falling back to that default.
    if (!name) return nullptr;
    const Engine::AssetType* t = Engine::AssetType::Find(*name);
    if (!t) throw Engine::ArgumentError("unknown asset type " + *name);
    return t;
}

Lua::Registration reg([] {
    using Opt = std::optional<std::string>;
    using Src = std::optional<LoadSource>;
    // Missing optional arguments become an empty name, the default type and LoadSource::Auto
    // before the C++ methods are called.
    Lua::Class<ResourceManager>("HostFramework.ResourceManager")
        .Base<Manager>()
        .Method("GetAssetPath", &ResourceManager::GetAssetPath)
        .Method("LoadAsset",
                [](ResourceManager& rm, const std::string& path, Opt name, Opt type, Src source) {
                    return rm.LoadAsset(path, name.value_or(""), TypeNamed(type), source.value_or(LoadSource::Auto));
                })
        .Method("LoadAssetAsync",
                [](ResourceManager& rm, const std::string& path, Opt name, Opt type, Src source) {
                    return rm.LoadAssetAsync(path, name.value_or(""), TypeNamed(type), source.value_or(LoadSource::Auto));
                })
        .Method("LoadScene", &ResourceManager::LoadScene)
        .Method("LoadSceneAsync", &ResourceManager::LoadSceneAsync)
        .Method("FileExists",
                [](ResourceManager& rm, const std::string& path, Src source) {
                    return rm.FileExists(path, source.value_or(LoadSource::Auto));
                })
        .Method("GetFileSize",
                [](ResourceManager& rm, const std::string& path, Src source) {
                    // Sizes reach the scripts as doubles, which hold whole numbers exactly up to
                    // 2^53.
                    return double(rm.GetFileSize(path, source.value_or(LoadSource::Auto)));
                })
        .Method("LoadData",
                [](ResourceManager& rm, const std::string& path, Src source) {
                    return rm.LoadData(path, source.value_or(LoadSource::Auto));
                })
        .Method("LoadLuaByteBuffer",
                [](ResourceManager& rm, const std::string& path, Src source) {
                    return rm.LoadLuaByteBuffer(path, source.value_or(LoadSource::Auto));
                })
        .Method("LoadText",
                [](ResourceManager& rm, const std::string& path, Src source, Opt encoding) {
                    // Without a source the one-argument overload runs, so an encoding counts only
                    // when a source is given too.
                    if (!source) return rm.LoadText(path);
                    return rm.LoadText(path, *source, encoding ? &*encoding : nullptr);
                })
        .Method("Clear", &ResourceManager::Clear)
        .Method("ClearAssetBundles", &ResourceManager::ClearAssetBundles)
        .Method("ShowResourceView", &ResourceManager::ShowResourceView)
        .Method("IsShowResourceView", &ResourceManager::IsShowResourceView);
});

}  // namespace
}  // namespace HostFramework
