/*
 * Carries one bundle from a running open to a finished state. Update polls an asynchronous open
 * and FinishNow forces it; both pass the result to SetBundle, drop the request and call OnFinish
 * last, when the bundle is already in place.
 */
#include "resources/BundleTask.h"

#include "engine/AssetBundle.h"
#include "resources/LoadTaskR.h"

namespace HostFramework {

// An equal-weight mean: an open at 0.5 with dependencies at 1.0 and 0.0 gives 1.5 / 3 = 0.5.
float BundleTask::progress() const {
    if (m_IsDone) return 1.0f;
    if (!request) return 0.0f;
    float sum = request->progress();
    for (auto& d : dependencies)
        if (d->task()) sum += d->task()->progress();
    return sum / float(1 + dependencies.size());
}

// A failed open shows as a missing bundle, not as an error text.
const std::string& BundleTask::error() const {
    static const std::string none;
    return none;
}

Engine::AssetBundle* BundleTask::bundle() const { return resource.As<Engine::AssetBundle>().get(); }

// Meant for Update alone: it may set m_IsDone, after which a later Update returns without taking
// the bundle.
bool BundleTask::CheckIsDone() {
    if (!request) return true;
    for (auto& d : dependencies)
        if (d->task() && !d->task()->isDone()) return false;
    m_IsDone = request->isDone();
    return m_IsDone;
}

void BundleTask::Update() {
    if (m_IsDone || !CheckIsDone()) return;
    m_IsDone = true;
    SetBundle(request ? request->assetBundle() : nullptr);
    request.reset();
    OnFinish();
}

void BundleTask::SetBundle(std::shared_ptr<Engine::AssetBundle> b) {
    m_Bundle = std::move(b);
    resource = Engine::Ref<Engine::Object>(m_Bundle.get());
    m_IsDone = true;
}

void BundleTask::FinishNow() {
    if (m_IsDone) return;
    if (request) request->CompleteNow();
    m_IsDone = true;
    SetBundle(request ? request->assetBundle() : nullptr);
    request.reset();
    OnFinish();
}

void BundleTask::ReleaseBundleAssets() {
    if (m_Bundle) m_Bundle->Unload(true);
    m_Bundle.reset();
    resource.reset();
    // Drops the handles without lowering any count; BundleManager::UnloadAssetBundles does that.
    dependencies.clear();
}

void BundleTask::Destroy() {
    // Objects already loaded from the bundle stay alive for their users.
    if (m_Bundle) m_Bundle->Unload(false);
    m_Bundle.reset();
    request.reset();
    dependencies.clear();
    LoadTask::Destroy();
}

}  // namespace HostFramework
