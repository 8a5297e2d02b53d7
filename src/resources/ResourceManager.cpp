#include "resources/ResourceManager.h"

#include <unicode/unistr.h>
#include <unicode/locid.h>

#include "engine/App.h"
#include "engine/AssetKinds.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Types.h"
#include "resources/AssetManager.h"
#include "resources/BundleFiles.h"
#include "resources/BundleManager.h"
#include "resources/ResourceView.h"
#include "resources/SceneLoadManger.h"

namespace HostFramework {

namespace {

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
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Host objects are freed when released: a full collection has nothing left to do.
void CollectGarbage() {}

}  // namespace

void ResourceManager::Initialize(const std::string& manifestName) {
    LoadResConfig();
    BundleManager::UnloadAllAssetBundles(false);
    BundleManager::Init(manifestName);
}

void ResourceManager::LoadResConfig() {
    const std::string file = Engine::GetApp().persistentDataPath + "/data/Lua" + configPath;
    auto text = BundleFiles::LoadData(file, LoadSource::Data);
    if (!text) return;
    // The table comes with patches. A broken one is logged and read as empty, so the boot still
    // reaches the update that replaces it.
    auto table = nlohmann::json::parse(*text, nullptr, false);
    if (table.is_discarded() || !table.is_object()) {
        Engine::Log::Error("LoadResConfig: " + file + " is not a JSON object; the alias table is empty");
        resourceConfig = nlohmann::json::object();
        return;
    }
    resourceConfig = std::move(table);
}

std::string ResourceManager::GetAssetPath(const std::string& resName) const {
    auto it = resourceConfig.find(resName);
    if (it == resourceConfig.end()) return resName;
    if (!it->is_string()) throw Engine::InvalidCast("alias of " + resName + " is not a text");
    return it->get<std::string>();
}

std::string ResourceManager::GetRealPath(const std::string& abName) {
    std::string path = LowerInvariant(abName);
    const std::string& ext = BundleFiles::ExtName();
    if (path == "data" || EndsWith(path, ext)) return path;
    return path + ext;
}

Engine::Ref<Engine::Object> ResourceManager::LoadAsset(const std::string& path, const std::string& name,
                                                       const Engine::AssetType* assetType, LoadSource source) {
    if (!assetType) assetType = &Engine::Template::StaticAssetType();
    return AssetManager::Load(GetRealPath(path), name, assetType, source);
}

std::shared_ptr<LoadTaskR> ResourceManager::LoadAssetAsync(const std::string& path, const std::string& name,
                                                           const Engine::AssetType* assetType, LoadSource source) {
    if (!assetType) assetType = &Engine::Template::StaticAssetType();
    return AssetManager::LoadAsync(GetRealPath(path), name, assetType, source);
}

void ResourceManager::LoadScene(const std::string& loadScenePath, bool isAdditive) {
    SceneLoadManger::LoadScene(LowerInvariant(loadScenePath + BundleFiles::ExtName()), FileNameWithoutExtension(loadScenePath),
                               isAdditive, LoadSource::Auto);
}

std::shared_ptr<LoadTaskR> ResourceManager::LoadSceneAsync(const std::string& loadSceneName, bool isAdditive) {
    return SceneLoadManger::LoadSceneAsync("scenes" + BundleFiles::ExtName(), loadSceneName, isAdditive, LoadSource::Auto);
}

bool ResourceManager::FileExists(const std::string& path, LoadSource source) {
    return BundleFiles::FileExists(path + BundleFiles::ExtName(), source);
}

int64_t ResourceManager::GetFileSize(const std::string& path, LoadSource source) {
    return BundleFiles::GetFileSize(path, source);
}

std::optional<std::string> ResourceManager::LoadData(const std::string& path, LoadSource source) {
    return BundleFiles::LoadData(path, source);
}

std::string ResourceManager::LoadLuaByteBuffer(const std::string& path, LoadSource source) {
    auto data = BundleFiles::LoadData(path, source);
    return data ? std::move(*data) : std::string();
}

std::string ResourceManager::LoadText(const std::string& path, LoadSource source, const std::string* /*encoding*/) {
    // Texts are UTF-8 throughout.
    return BundleFiles::LoadText(path, source);
}

std::string ResourceManager::LoadText(const std::string& path) { return BundleFiles::LoadText(path, LoadSource::Auto); }

void ResourceManager::Clear() {
    BundleManager::UnloadAllAssetBundles(true);
    CollectGarbage();
}

void ResourceManager::ClearAssetBundles(const std::string& bundlePath) {
    BundleManager::UnloadAssetBundles(bundlePath, LoadSource::Auto);
    CollectGarbage();
}

void ResourceManager::ShowResourceView(bool show) {
    auto* go = gameObject();
    if (!go) return;
    auto* view = go->GetComponent<ResourceView>();
    if (!view) view = go->AddComponent<ResourceView>();
    view->setEnabled(show);
}

bool ResourceManager::IsShowResourceView() {
    auto* go = gameObject();
    auto* view = go ? go->GetComponent<ResourceView>() : nullptr;
    return view && view->enabled();
}

void ResourceManager::Update() {
    BundleManager::Update();
    AssetManager::Update();
    SceneLoadManger::Update();
}

}  // namespace HostFramework
