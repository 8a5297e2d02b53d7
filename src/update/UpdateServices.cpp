#include "app/ManagerName.h"
#include "update/UpdateServices.h"

#include <mutex>
#include <thread>

#include "app/AppConst.h"
#include "app/AppFacade.h"
#include "app/EventManager.h"
#include "app/ThreadJob.h"
#include "app/ThreadManager.h"
#include "app/Util.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Runtime.h"
#include "engine/core/ThreadPool.h"
#include "platform/AppsFlyerManager.h"
#include "platform/FirebaseManager.h"

namespace HostFramework {

namespace {

class ManagedUpdateJob : public UpdateJob {
public:
    explicit ManagedUpdateJob(std::shared_ptr<ThreadJob> job) : job_(std::move(job)) {}
    bool IsDone() const override { return job_->IsDone(); }
    std::optional<std::string> error() const override { return job_->error(); }
    std::shared_ptr<ThreadJob> threadJob() const override { return job_; }

protected:
    std::shared_ptr<ThreadJob> job_;
};

// A job on the engine's pool: the scripts are given no handle for it, as the manager does not know it.
class PoolUpdateJob : public ManagedUpdateJob {
public:
    using ManagedUpdateJob::ManagedUpdateJob;
    std::shared_ptr<ThreadJob> threadJob() const override { return nullptr; }
};

// The event bus as the job threads reach it: looked up on the main thread, and valid only for the
// runtime it was found in.
std::mutex g_busLock;
EventManager* g_bus = nullptr;
uint64_t g_busGeneration = 0;

EventManager* BusOnMainThread() {
    auto* bus = AppFacade::eventManager();
    std::lock_guard lock(g_busLock);
    g_bus = bus;
    g_busGeneration = Engine::Runtime::Exists() ? Engine::Runtime::Current().generation() : 0;
    return bus;
}

EventManager* BusOffMainThread() {
    std::lock_guard lock(g_busLock);
    if (!Engine::Runtime::Exists() || Engine::Runtime::Current().generation() != g_busGeneration) return nullptr;
    return g_bus;
}

}  // namespace

void UpdateServices::Dispatch(const std::string& id, std::any param) {
    if (dispatch) {
        dispatch(id, std::move(param));
        return;
    }
    EventManager* bus = Engine::IsMainThread() ? BusOnMainThread() : BusOffMainThread();
    if (bus) bus->DispatchEvent(id, std::move(param));
}

std::shared_ptr<UpdateJob> UpdateServices::StartJob(std::function<void()> body) {
    if (startJob) return startJob(std::move(body));
    if (auto* threads = AppFacade::Instance().GetManager<ThreadManager>(ManagerName::Thread))
        return std::make_shared<ManagedUpdateJob>(threads->SetJob(std::move(body)));
    // Without the job manager (a shell still starting, a test) the body runs on the engine's pool, whose
    // threads are joined at exit, and reports through a handle of the same kind.
    auto job = std::make_shared<ThreadJob>(0, std::thread::id{});
    Engine::ThreadPool::Shared().Enqueue([job, body = std::move(body)] {
        ThreadJob::Scope scope(*job);
        const bool ok = Engine::Guard(body, [&](std::string_view what) {
            Engine::Log::Error("Job Exception: " + std::string(what));
            job->SetError(std::string(what));
        });
        if (ok) job->SetResult({});
    });
    return std::make_shared<PoolUpdateJob>(std::move(job));
}

void UpdateServices::Track(const std::string& stage, bool waiting, bool toAttribution) {
    if (track) {
        track(stage, waiting);
        return;
    }
    auto* firebase = FirebaseManager::GetInstance();
    if (!firebase) return;
    auto param = firebase->GetTrackJsonStringParam(std::string("name"), stage);
    if (!param) return;
    if (waiting) firebase->LogCustomEventWithParamsUseCoroutine("hotfix", param);
    else firebase->LogCustomEventWithParams("hotfix", param);
    if (toAttribution)
        if (auto* af = AppsFlyerManager::GetInstance()) af->LogFunnelEventWithParams("hotfix", param);
}

bool UpdateServices::BusReady() {
    if (busReady) return busReady();
    return BusOnMainThread() != nullptr;
}

std::string UpdateServices::PackageName() { return AppConst::PackageName; }
std::string UpdateServices::UpdateServerUrl() { return AppConst::updateServerUrl(); }
std::string UpdateServices::DataPath() { return Util::DataPath(); }
std::string UpdateServices::LUA_HOTFIX_PATH() { return Util::LUA_HOTFIX_PATH(); }
std::string UpdateServices::SECOND_HOTFIX_PATH() { return Util::SECOND_HOTFIX_PATH(); }

}  // namespace HostFramework
