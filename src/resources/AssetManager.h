#pragma once
// Loads named assets out of bundles, at once or across frames. Every load that makes a task takes
// one bundle reference, released only by the resource facade's clearing. Main thread only.
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "resources/AssetTask.h"
#include "resources/LoadSource.h"
#include "resources/LoadTaskList.h"
#include "resources/LoadTaskR.h"

namespace HostFramework {

class AssetManager : public LoadTaskList<AssetTask> {
public:
    // The asset itself, or nothing. A missing type means any asset.
    static Engine::Ref<Engine::Object> Load(const std::string& path, const std::string& name = "",
                                            const Engine::AssetType* assetType = nullptr,
                                            LoadSource source = LoadSource::Auto);
    template <class T>
    static Engine::Ref<T> Load(const std::string& path, const std::string& name = "", LoadSource source = LoadSource::Auto) {
        return Load(path, name, &T::StaticAssetType(), source).template As<T>();
    }
    // Synchronous load; nothing when the asset was not found.
    static std::shared_ptr<LoadTaskR> LoadTask(const std::string& path, const std::string& name = "",
                                               const Engine::AssetType* assetType = nullptr,
                                               LoadSource source = LoadSource::Auto);
    // Asynchronous load; joins a load of the same asset in flight.
    static std::shared_ptr<LoadTaskR> LoadAsync(const std::string& path, const std::string& name = "",
                                                const Engine::AssetType* assetType = nullptr,
                                                LoadSource source = LoadSource::Auto);
    // `path` with the bundle extension, unless it is "data" or has it already.
    static std::string CheckPathExtension(const std::string& path);
};

}  // namespace HostFramework
