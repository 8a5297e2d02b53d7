#include "update/UpdateServices.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/AppFacade.h"
#include "engine/App.h"
#include "engine/Log.h"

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

}  // namespace

void UpdateServices::Dispatch(const std::string& id, std::any param) {
    if (dispatch) dispatch(id, std::move(param));
}

std::shared_ptr<UpdateJob> UpdateServices::StartJob(std::function<void()> body) {
    if (startJob) return startJob(std::move(body));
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

void UpdateServices::Track(const std::string& stage, bool waiting) {
    if (track) track(stage, waiting);
}

bool UpdateServices::BusReady() {
    if (busReady) return busReady();
    return AppFacade::Instance().GetManagerObject("EventManager") != nullptr;
}

std::string UpdateServices::DataPath() { return Engine::GetApp().persistentDataPath + "/"; }
std::string UpdateServices::LUA_HOTFIX_PATH() { return DataPath() + "data/"; }
std::string UpdateServices::SECOND_HOTFIX_PATH() { return DataPath() + ".upd_second/"; }

std::optional<std::string> UpdateServices::LoadTextAuto(const std::string& relativePath) {
    namespace fs = std::filesystem;
    const std::string package = Engine::GetApp().packagePath;
    for (const std::string& root : {LUA_HOTFIX_PATH(), SECOND_HOTFIX_PATH(), package.empty() ? std::string() : package + "/"}) {
        if (root.empty()) continue;
        const fs::path p = root + relativePath;
        std::error_code ec;
        if (!fs::is_regular_file(p, ec)) continue;
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        return text;
    }
    return std::nullopt;
}

}  // namespace HostFramework
