#include "resources/LoadTask.h"

#include <algorithm>

#include "engine/util/TextCompare.h"
#include "resources/BundleTask.h"
#include "resources/LoadManager.h"
#include "resources/LoadTaskR.h"

namespace HostFramework {

bool LoadTask::PathEquals(std::string_view otherPath, LoadSource otherSource) const {
    return source == otherSource && LoadManager::PathEquals(path, otherPath);
}

float LoadTask::StagedProgress(float bundleShare, std::optional<float> ownStage) const {
    auto clamp01 = [](float p) { return std::clamp(p, 0.0f, 1.0f); };
    if (ownStage) return bundleShare + (1 - bundleShare) * clamp01(*ownStage);
    if (bundleTask && bundleTask->task()) return bundleShare * clamp01(bundleTask->task()->progress());
    return 0.0f;
}

Engine::AssetBundle* LoadTask::FinishedBundle() {
    LoadTask* bt = bundleTask ? bundleTask->task().get() : nullptr;
    if (!bt || !bt->isDone()) return nullptr;
    if (!bt->error().empty()) {
        m_Error = bt->error();
        OnFinish();
        return nullptr;
    }
    auto* bundle = static_cast<BundleTask*>(bt)->bundle();
    if (!bundle) {
        m_Error = "bundle not exist! " + std::to_string(bundleTask->taskID());
        OnFinish();
    }
    return bundle;
}

void LoadTask::Destroy() {
    if (bundleTask) bundleTask->Unload();
    bundleTask.reset();
    resource.reset();
    if (!m_IsDone) {
        m_Error = "load task destroyed";
        m_IsDone = true;
    }
}

bool LoadTask::NamesMatch(std::string_view a, std::string_view b) {
    return a.empty() || b.empty() || Engine::EqualsIgnoreCase(a, b);
}

}  // namespace HostFramework

#include "lua/Lua.h"

namespace HostFramework {
namespace {
Lua::Registration reg([] {
    Lua::Class<LoadTask>("HostFramework.LoadTask")
        .Property("path", [](LoadTask& t) { return t.path; })
        .Property("source", [](LoadTask& t) { return t.source; })
        .Property("resource", [](LoadTask& t) { return t.resource; })
        .Property("resourceType",
                  [](LoadTask& t) { return t.resourceType ? std::optional<std::string>(t.resourceType->name()) : std::nullopt; })
        .Property("progress", [](LoadTask& t) { return t.progress(); })
        .Property("error", [](LoadTask& t) { return t.error(); })
        .Property("isDone", [](LoadTask& t) { return t.isDone(); })
        .Method("Update", [](LoadTask& t) { t.Update(); })
        .Method("SetAllowSceneActivation", [](LoadTask& t) { t.SetAllowSceneActivation(); })
        .Method("Destroy", [](LoadTask& t) { t.Destroy(); })
        .Method("PathEquals", [](LoadTask& t, const std::string& path, LoadSource source) { return t.PathEquals(path, source); });
});
}  // namespace
}  // namespace HostFramework
