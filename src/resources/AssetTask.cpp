#include "resources/AssetTask.h"

#include <algorithm>

#include "engine/assets/AssetBundle.h"
#include "resources/BundleTask.h"
#include "resources/LoadTaskR.h"

namespace HostFramework {

float AssetTask::progress() const {
    if (m_IsDone) return 1.0f;
    return StagedProgress(BUNDLE_PERCENT, bundleTask.get(), request ? std::optional<float>(request->progress()) : std::nullopt);
}

bool AssetTask::PathEquals(std::string_view otherPath, std::string_view otherName, LoadSource otherSource) const {
    return LoadTask::PathEquals(otherPath, otherSource) && NamesMatch(name, otherName);
}

void AssetTask::SetDone(Engine::Ref<Engine::Object> asset) {
    resource = std::move(asset);
    OnFinish();
}

void AssetTask::FinishLoad() {
    if (!resource) m_Error = "asset " + name + " not exist!";
    OnFinish();
}

void AssetTask::Update() {
    if (m_IsDone) return;
    if (request) {
        if (!request->isDone()) return;
        resource = request->asset();
        request.reset();
        FinishLoad();
        return;
    }
    LoadTask* bt = bundleTask ? bundleTask->task().get() : nullptr;
    if (!bt || !bt->isDone()) return;
    if (!bt->error().empty()) {
        m_Error = bt->error();
        OnFinish();
        return;
    }
    auto* bundle = static_cast<BundleTask*>(bt)->bundle();
    if (!bundle) {
        m_Error = "bundle not exist! " + std::to_string(bundleTask->taskID());
        OnFinish();
        return;
    }
    const auto& names = bundle->GetAllAssetNames();
    if (name.empty() && names.empty()) {
        FinishLoad();
        return;
    }
    request = bundle->LoadAssetAsync(name.empty() ? names.front() : name,
                                     resourceType ? *resourceType : Engine::AssetType::Object());
}

void AssetTask::Destroy() {
    if (bundleTask) bundleTask->Unload();
    bundleTask.reset();
    request.reset();
    LoadTask::Destroy();
    // A task destroyed before it finished must still leave the loader's list.
    if (!m_IsDone) {
        m_Error = "load task destroyed";
        m_IsDone = true;
    }
}

}  // namespace HostFramework
