#include "resources/AssetTask.h"

#include "engine/assets/AssetBundle.h"

namespace HostFramework {

float AssetTask::progress() const {
    if (m_IsDone) return 1.0f;
    return StagedProgress(BUNDLE_PERCENT, request ? std::optional<float>(request->progress()) : std::nullopt);
}

bool AssetTask::PathEquals(std::string_view otherPath, std::string_view otherName, LoadSource otherSource) const {
    return LoadTask::PathEquals(otherPath, otherSource) && NamesMatch(name, otherName);
}

void AssetTask::SetDone(Engine::Ref<Engine::Object> asset) {
    resource = std::move(asset);
    OnFinish();
}

void AssetTask::FinishLoad() {
    // An asset that was not found is an error, yet the task still finishes.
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
    auto* bundle = FinishedBundle();
    if (!bundle) return;
    const auto& names = bundle->GetAllAssetNames();
    if (name.empty() && names.empty()) {
        FinishLoad();
        return;
    }
    request = bundle->LoadAssetAsync(name.empty() ? names.front() : name,
                                     resourceType ? *resourceType : Engine::AssetType::Object());
}

void AssetTask::Destroy() {
    request.reset();
    LoadTask::Destroy();
}

}  // namespace HostFramework
