#pragma once
// Opens bundles with their dependencies (from the bundle manifest), keeps each open bundle once in
// a cache with a reference count, and releases a bundle with the dependencies it took when its
// count falls to zero. Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetBundleManifest.h"
#include "resources/BundleTask.h"
#include "resources/LoadSource.h"
#include "resources/LoadTaskR.h"

namespace HostFramework {

class BundleManager {
public:
    static inline Engine::Ref<Engine::AssetBundleManifest> manifest;

    // Loads the manifest out of the bundle `manifestName` (taking one reference on that bundle).
    static void Init(const std::string& manifestName);

    // Synchronous load with dependencies; the handle's task is finished on return.
    static std::shared_ptr<LoadTaskR> LoadTask(const std::string& path, LoadSource source = LoadSource::Auto);
    // Asynchronous load with dependencies, finished by a later frame step; never nothing.
    static std::shared_ptr<LoadTaskR> LoadAsync(const std::string& path, LoadSource source = LoadSource::Auto);

    // The frame step: polls the loads in flight, oldest first, and caches the finished ones.
    static void Update() { UpdateTaskes(); }
    static void UpdateTaskes();

    static std::shared_ptr<BundleTask> FindCache(const std::string& path, LoadSource source = LoadSource::Auto);
    static std::shared_ptr<BundleTask> FindLoadTask(const std::string& path, LoadSource source = LoadSource::Auto);
    // The manifest's direct dependencies of a bundle; nothing when no manifest is loaded.
    static const std::vector<std::string>* GetDirectDependencies(const std::string& path,
                                                                 LoadSource source = LoadSource::Auto);

    // Drops one reference; at zero the bundle is unloaded with its objects, and each dependency it
    // took is released once.
    static void UnloadAssetBundles(const std::string& path, LoadSource source = LoadSource::Auto);
    // Empties both lists, counts regardless: cached bundles are unloaded (with their objects when
    // `unloadAsset`), loads in flight are dropped and never finish.
    static void UnloadAllAssetBundles(bool unloadAsset = false);

    static int32_t cacheCount() { return int32_t(m_Cache.size()); }
    static int32_t taskCount() { return int32_t(m_Taskes.size()); }
    static const std::vector<std::shared_ptr<BundleTask>>& cache() { return m_Cache; }
    static const std::vector<std::shared_ptr<BundleTask>>& taskes() { return m_Taskes; }

private:
    static std::shared_ptr<LoadTaskR> LoadTaskImpl(const std::string& path, LoadSource source);
    static std::shared_ptr<LoadTaskR> LoadAsyncImpl(const std::string& path, LoadSource source);
    // The handles on a bundle's direct dependencies, each opened by `load` (synchronous or across
    // frames) in manifest order while the bundle stands on the stack of bundles being loaded; a
    // dependency refused as a cycle or as nested too deep is left out.
    using Loader = std::shared_ptr<LoadTaskR> (*)(const std::string& path, LoadSource source);
    static std::vector<std::shared_ptr<LoadTaskR>> LoadDependencies(const std::string& path, LoadSource source, Loader load);
    static void CompleteInFlight(const std::shared_ptr<BundleTask>& task);
    static std::shared_ptr<LoadTaskR> AddReference(const std::shared_ptr<BundleTask>& task);

    static inline std::vector<std::shared_ptr<BundleTask>> m_Cache;   // finished, in finishing order
    static inline std::vector<std::shared_ptr<BundleTask>> m_Taskes;  // in flight, in starting order
};

}  // namespace HostFramework
