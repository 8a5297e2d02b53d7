#include "resources/BundleTask.h"

#include <unordered_map>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "resources/LoadTaskR.h"

namespace HostFramework {

BundleTask::~BundleTask() {
    // The last owner of a long chain of tasks would free it with one nested destructor per level;
    // the chain is taken over and freed one level at a time instead.
    std::vector<std::shared_ptr<LoadTaskR>> chain = std::move(dependencies);
    while (!chain.empty()) {
        std::shared_ptr<LoadTaskR> handle = std::move(chain.back());
        chain.pop_back();
        if (handle.use_count() != 1) continue;  // held elsewhere: not freed here
        std::shared_ptr<LoadTask> task = handle->task();
        handle.reset();
        if (task.use_count() != 1) continue;
        if (auto* bundleTask = dynamic_cast<BundleTask*>(task.get())) {
            for (auto& d : bundleTask->dependencies) chain.push_back(std::move(d));
            bundleTask->dependencies.clear();
        }
    }
}

float BundleTask::progress() const {
    if (m_IsDone) return 1.0f;
    if (!request) return 0.0f;
    // Each dependency counts with its own progress, which follows the same rule. Dependencies are
    // shared (the manifest comes from outside), so the walk takes each task once per read: a
    // recursion would visit a task once per path to it, which grows exponentially with the depth.
    struct Frame {
        const BundleTask* task;
        size_t next;  // the next dependency to add
        float sum;
    };
    std::unordered_map<const BundleTask*, float> known;  // finished tasks of this walk
    std::vector<Frame> stack{{this, 0, request->progress()}};
    known.emplace(this, 0.0f);  // an edge back to a task still being walked counts as 0
    for (;;) {
        Frame& top = stack.back();
        if (top.next == top.task->dependencies.size()) {
            const float value = top.sum / float(1 + top.task->dependencies.size());
            known[top.task] = value;
            stack.pop_back();
            if (stack.empty()) return value;
            stack.back().sum += value;
            continue;
        }
        const LoadTask* dep = top.task->dependencies[top.next++]->task().get();
        if (!dep) continue;
        auto* bundleDep = dynamic_cast<const BundleTask*>(dep);
        if (!bundleDep || bundleDep->m_IsDone || !bundleDep->request) {
            top.sum += dep->progress();
        } else if (auto it = known.find(bundleDep); it != known.end()) {
            top.sum += it->second;
        } else {
            known.emplace(bundleDep, 0.0f);
            stack.push_back({bundleDep, 0, bundleDep->request->progress()});
        }
    }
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
    resource.reset();
}

}  // namespace HostFramework

#include "lua/Lua.h"

namespace HostFramework {
namespace {
Lua::Registration reg([] {
    Lua::Class<BundleTask>("HostFramework.BundleTask")
        .Base<LoadTask>()
        .Property("referenceCount", [](BundleTask& t) { return t.referenceCount; })
        .Property("bundle", [](BundleTask& t) { return t.bundle(); });
});
}  // namespace
}  // namespace HostFramework
