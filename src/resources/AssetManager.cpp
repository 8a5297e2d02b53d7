#include "resources/AssetManager.h"

#include "app/AppConst.h"
#include "engine/assets/AssetBundle.h"
#include "resources/BundleManager.h"

namespace HostFramework {

std::string AssetManager::CheckPathExtension(const std::string& path) {
    const std::string& ext = AppConst::ExtName;
    // "data" is a bundle name without an extension and stays as it is. The size check below keeps
    // the subtraction from wrapping on short paths.
    if (path == "data") return path;
    if (path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0) return path;
    return path + ext;
}

Engine::Ref<Engine::Object> AssetManager::Load(const std::string& path, const std::string& name,
                                               const Engine::AssetType* assetType, LoadSource source) {
    auto h = LoadTask(path, name, assetType, source);
    return h && h->task() ? h->task()->resource : Engine::Ref<Engine::Object>();
}

std::shared_ptr<LoadTaskR> AssetManager::LoadTask(const std::string& rawPath, const std::string& name,
                                                  const Engine::AssetType* assetType, LoadSource source) {
    const Engine::AssetType& type = assetType ? *assetType : Engine::AssetType::Object();
    const std::string path = CheckPathExtension(rawPath);
    auto bundleHandle = BundleManager::LoadTask(path, source);  // the reference stays whatever follows
    auto* bundle = static_cast<BundleTask*>(bundleHandle->task().get())->bundle();
    if (!bundle) return nullptr;
    const auto& names = bundle->GetAllAssetNames();
    if (name.empty() && names.empty()) return nullptr;
    auto asset = bundle->LoadAsset(name.empty() ? names.front() : name, type);
    if (!asset) return nullptr;

    auto task = FindLoadTask(path, name, source);
    if (!task) {
        task = NewTask(path, name, source);
        task->resourceType = &type;
    }
    task->request.reset();
    task->SetDone(Engine::Ref<Engine::Object>(asset.get()));
    task->bundleTask = std::move(bundleHandle);
    return std::make_shared<LoadTaskR>(task);
}

std::shared_ptr<LoadTaskR> AssetManager::LoadAsync(const std::string& rawPath, const std::string& name,
                                                   const Engine::AssetType* assetType, LoadSource source) {
    const Engine::AssetType& type = assetType ? *assetType : Engine::AssetType::Object();
    return LoadAcrossFrames(CheckPathExtension(rawPath), name, source, [&](AssetTask& task) { task.resourceType = &type; });
}

}  // namespace HostFramework
