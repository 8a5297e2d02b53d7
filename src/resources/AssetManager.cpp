#include "resources/AssetManager.h"

#include "app/AppConst.h"
#include "engine/assets/AssetBundle.h"
#include "resources/BundleManager.h"

namespace HostFramework {

std::string AssetManager::CheckPathExtension(const std::string& path) {
    const std::string& ext = AppConst::ExtName;
    if (path == "data") return path;
    if (path.size() >= ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0) return path;
    return path + ext;
}

Engine::Ref<Engine::Object> AssetManager::Load(const std::string& path, const std::string& name,
                                               const Engine::AssetType* assetType, LoadSource source) {
    auto h = LoadTask(path, name, assetType, source);
    return h && h->task() ? h->task()->resource : Engine::Ref<Engine::Object>();
}

std::shared_ptr<AssetTask> AssetManager::FindLoadTask(const std::string& path, const std::string& name, LoadSource source) {
    for (auto& t : m_Taskes)
        if (t->PathEquals(path, name, source)) return t;
    return nullptr;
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
        task = std::make_shared<AssetTask>();
        task->path = path;
        task->name = name;
        task->source = source;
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
    const std::string path = CheckPathExtension(rawPath);
    if (auto inFlight = FindLoadTask(path, name, source)) return std::make_shared<LoadTaskR>(inFlight);
    auto bundleHandle = BundleManager::LoadAsync(path, source);
    auto task = std::make_shared<AssetTask>();
    task->path = path;
    task->name = name;
    task->resourceType = &type;
    task->source = bundleHandle->source();
    task->bundleTask = std::move(bundleHandle);
    m_Taskes.push_back(task);
    return std::make_shared<LoadTaskR>(task);
}

void AssetManager::UpdateTaskes() {
    for (size_t i = m_Taskes.size(); i-- > 0;) {
        auto& t = m_Taskes[i];
        t->Update();
        if (t->isDone()) m_Taskes.erase(m_Taskes.begin() + std::ptrdiff_t(i));
    }
}

}  // namespace HostFramework
