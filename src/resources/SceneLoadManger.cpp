/*
 * Loads scenes through tasks that pair a bundle load with a scene load, and hands callers a
 * LoadTaskR over each task. The asynchronous path puts its task in the shared list s_Taskes, where
 * UpdateTaskes polls it until done. The synchronous path finishes its task before returning, so a
 * new task never enters that list.
 */
#include "resources/SceneLoadManger.h"

#include "resources/AssetManager.h"
#include "resources/BundleManager.h"

namespace HostFramework {

std::string SceneLoadManger::CheckPathExtension(const std::string& path) { return AssetManager::CheckPathExtension(path); }

std::shared_ptr<SceneTask> SceneLoadManger::FindLoadTask(const std::string& path, const std::string& name, LoadSource source) {
    for (auto& t : s_Taskes)
        if (t->PathEquals(path, name, source)) return t;
    return nullptr;
}

std::shared_ptr<LoadTaskR> SceneLoadManger::LoadScene(const std::string& rawPath, const std::string& name, bool isAdditive,
                                                      LoadSource source) {
    const std::string path = CheckPathExtension(rawPath);
    auto bundleHandle = BundleManager::LoadTask(path, source);
    // A load of the same scene in flight is finished by this one (it leaves its list next step).
    auto task = FindLoadTask(path, name, source);
    // A task found here is reused, so callers already holding a handle to it see this load finish.
    if (!task) {
        task = std::make_shared<SceneTask>();
        task->path = path;
        task->name = name;
        task->source = source;
    }
    task->isAdditive = isAdditive;
    // Must come before SetDone, which reads it: with async still true it would only start a held
    // load and return unfinished.
    task->async = false;
    task->SetDone();
    task->bundleTask = std::move(bundleHandle);
    return std::make_shared<LoadTaskR>(task);
}

std::shared_ptr<LoadTaskR> SceneLoadManger::LoadSceneAsync(const std::string& rawPath, const std::string& name,
                                                           bool isAdditive, LoadSource source) {
    const std::string path = CheckPathExtension(rawPath);
    // Joining a load in flight takes no further bundle reference, and the first request's
    // isAdditive stands.
    if (auto inFlight = FindLoadTask(path, name, source)) return std::make_shared<LoadTaskR>(inFlight);
    auto bundleHandle = BundleManager::LoadAsync(path, source);
    auto task = std::make_shared<SceneTask>();
    task->path = path;
    task->name = name;
    task->isAdditive = isAdditive;
    // The source the bundle handle reports is stored, not the requested one, and later lookups
    // compare against it.
    task->source = bundleHandle->source();
    task->bundleTask = std::move(bundleHandle);
    s_Taskes.push_back(task);
    return std::make_shared<LoadTaskR>(task);
}

void SceneLoadManger::UpdateTaskes() {
    // Walking backwards lets the erase below shift only entries already visited.
    for (size_t i = s_Taskes.size(); i-- > 0;) {
        auto& t = s_Taskes[i];
        t->Update();
        if (t->isDone()) s_Taskes.erase(s_Taskes.begin() + std::ptrdiff_t(i));
    }
}

}  // namespace HostFramework
