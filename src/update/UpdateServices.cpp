#include "app/ManagerName.h"
#include "update/UpdateServices.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "app/AppConst.h"
#include "app/AppFacade.h"
#include "app/EventManager.h"
#include "app/ThreadJob.h"
#include "app/ThreadManager.h"
#include "app/Util.h"
#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Runtime.h"
#include "platform/AppsFlyerManager.h"
#include "platform/FirebaseManager.h"

namespace HostFramework {

namespace {

class ThreadUpdateJob : public UpdateJob {
public:
    bool IsDone() const override { return done_.load(std::memory_order_acquire); }
    std::optional<std::string> error() const override {
        std::lock_guard<std::mutex> g(lock_);
        return error_;
    }
    void Fail(std::string e) {
        std::lock_guard<std::mutex> g(lock_);
        error_ = std::move(e);
    }
    void Done() { done_.store(true, std::memory_order_release); }

private:
    mutable std::mutex lock_;
    std::optional<std::string> error_;
    std::atomic<bool> done_{false};
};

class ManagedUpdateJob : public UpdateJob {
public:
    explicit ManagedUpdateJob(std::shared_ptr<ThreadJob> job) : job_(std::move(job)) {}
    bool IsDone() const override { return job_->IsDone(); }
    std::optional<std::string> error() const override { return job_->error(); }
    std::shared_ptr<ThreadJob> threadJob() const override { return job_; }

private:
    std::shared_ptr<ThreadJob> job_;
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
    auto job = std::make_shared<ThreadUpdateJob>();
    std::thread([job, body = std::move(body)] {
        try {
            body();
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("Job Exception: ") + e.what());
            job->Fail(e.what());
        } catch (...) {
            job->Fail("unknown error");
        }
        job->Done();
    }).detach();
    return job;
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
        if (auto* af = AppsFlyerManager::GetInstance()) af->LogCustomEventWithParams("hotfix", param);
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
