#include "resources/SceneLoadManger.h"

#include "resources/AssetManager.h"
#include "resources/BundleManager.h"

namespace HostFramework {

std::string SceneLoadManger::CheckPathExtension(const std::string& path) { return AssetManager::CheckPathExtension(path); }

std::shared_ptr<LoadTaskR> SceneLoadManger::LoadScene(const std::string& rawPath, const std::string& name, bool isAdditive,
                                                      LoadSource source) {
    const std::string path = CheckPathExtension(rawPath);
    auto bundleHandle = BundleManager::LoadTask(path, source);
    // A load of the same scene in flight is finished by this one (it leaves its list next step).
    auto task = FindLoadTask(path, name, source);
    if (!task) task = NewTask(path, name, source);
    task->isAdditive = isAdditive;
    task->async = false;
    task->SetDone();
    task->bundleTask = std::move(bundleHandle);
    return std::make_shared<LoadTaskR>(task);
}

std::shared_ptr<LoadTaskR> SceneLoadManger::LoadSceneAsync(const std::string& rawPath, const std::string& name,
                                                           bool isAdditive, LoadSource source) {
    return LoadAcrossFrames(CheckPathExtension(rawPath), name, source, [&](SceneTask& task) { task.isAdditive = isAdditive; });
}

}  // namespace HostFramework
