#pragma once
// The manager through which the host and the scripts load assets, scenes and files: resource names
// become bundle paths through the alias table, bundle paths are normalised (lower case, bundle
// extension), and every load task is polled once a frame.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppFacade.h"
#include "app/Base.h"
#include "engine/assets/Asset.h"
#include "resources/LoadSource.h"
#include "resources/LoadTaskR.h"

namespace HostFramework {

class ResourceManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.ResourceManager")
public:
    // The alias table below the hot-update script folder, and its contents (name -> bundle path).
    std::string configPath = "/App/Config/ResourceConfig.json";
    nlohmann::json resourceConfig = nlohmann::json::object();

    // Reads the alias table, drops every bundle (loaded objects stay alive) and loads the manifest.
    void Initialize(const std::string& manifestName);
    void LoadResConfig();
    std::string GetAssetPath(const std::string& resName) const;
    static std::string GetRealPath(const std::string& abName);

    // A missing type means an object template.
    Engine::Ref<Engine::Object> LoadAsset(const std::string& path, const std::string& name = "",
                                          const Engine::AssetType* assetType = nullptr,
                                          LoadSource source = LoadSource::Auto);
    std::shared_ptr<LoadTaskR> LoadAssetAsync(const std::string& path, const std::string& name = "",
                                              const Engine::AssetType* assetType = nullptr,
                                              LoadSource source = LoadSource::Auto);
    // Through the registered resource manager, by alias; nothing when it is not a T.
    template <class T>
    static Engine::Ref<T> LazyLoadAsset(const std::string& name, LoadSource /*source*/ = LoadSource::Auto) {
        auto* rm = AppFacade::resourceManager<ResourceManager>();
        if (!rm) return {};
        return rm->LoadAsset(rm->GetAssetPath(name), name, &T::StaticAssetType(), LoadSource::Auto).template As<T>();
    }

    // The scene named by the last element of the path, from the bundle named by the whole path.
    void LoadScene(const std::string& loadScenePath, bool isAdditive);
    // Any scene from the shared scene bundle, activated once released.
    std::shared_ptr<LoadTaskR> LoadSceneAsync(const std::string& loadSceneName, bool isAdditive);

    bool FileExists(const std::string& path, LoadSource source = LoadSource::Auto);
    int64_t GetFileSize(const std::string& path, LoadSource source = LoadSource::Auto);
    std::optional<std::vector<uint8_t>> LoadData(const std::string& path, LoadSource source = LoadSource::Auto);
    // The bytes for the scripts (a byte string); empty when the file cannot be read.
    std::string LoadLuaByteBuffer(const std::string& path, LoadSource source = LoadSource::Auto);
    std::string LoadText(const std::string& path, LoadSource source, const std::string* encoding = nullptr);
    std::string LoadText(const std::string& path);

    // Unloads every bundle with its objects.
    void Clear();
    // Drops one reference of a bundle by the path its loads stored (with the extension).
    void ClearAssetBundles(const std::string& bundlePath);

    void ShowResourceView(bool show);
    bool IsShowResourceView();

    // Bundles (oldest first), then assets, then scenes (each newest first).
    void Update() override;
};

}  // namespace HostFramework
