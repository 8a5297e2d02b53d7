#include "app/ThreadManager.h"

#include <exception>

#include "engine/core/Log.h"
#include "lua/Lua.h"

namespace HostFramework {

ThreadManager::ThreadManager() : mThreadJobs(std::make_shared<Table>()) {}

ThreadManager::~ThreadManager() { CancelAll(); }

void ThreadManager::OnDestroy() { CancelAll(); }

int32_t ThreadManager::NextThreadJobID() { return mNextThreadJobID++; }

std::shared_ptr<ThreadJob> ThreadManager::SetJob(std::function<void()> action) {
    return Launch([action = std::move(action)](std::stop_token) -> std::any {
        action();
        return {};
    }, false);
}

std::shared_ptr<ThreadJob> ThreadManager::SetJob(std::function<std::any()> function) {
    return Launch([function = std::move(function)](std::stop_token) { return function(); }, true);
}

std::shared_ptr<ThreadJob> ThreadManager::SetJob(std::function<void(std::stop_token)> action) {
    return Launch([action = std::move(action)](std::stop_token stop) -> std::any {
        action(std::move(stop));
        return {};
    }, false);
}

std::shared_ptr<ThreadJob> ThreadManager::SetJob(std::function<std::any(std::stop_token)> function) {
    return Launch(std::move(function), true);
}

std::shared_ptr<ThreadJob> ThreadManager::Launch(std::function<std::any(std::stop_token)> body, bool hasResult) {
    if (torndown_) {
        // A job asked for during or after teardown (a script's hook on quit) would outlive the
        // joins: it gets the handle of a job cancelled before it ran.
        auto job = std::make_shared<ThreadJob>(NextThreadJobID(), std::thread::id{});
        job->Cancel();
        return job;
    }
    ReapFinished();
    auto table = mThreadJobs;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> lock(table->lock);
    const int32_t id = NextThreadJobID();
    // The body takes the table lock before it runs, so it never sees the table without its handle.
    std::thread thread([table, done, id, hasResult, body = std::move(body)]() mutable {
        std::shared_ptr<ThreadJob> job;
        {
            std::lock_guard<std::mutex> l(table->lock);
            auto it = table->jobs.find(id);
            if (it != table->jobs.end()) job = it->second;
        }
        // Takes the job out of the table; false when it is no longer there (report dropped).
        auto takeOut = [&]() {
            std::lock_guard<std::mutex> l(table->lock);
            return table->jobs.erase(id) > 0;
        };
        if (job) {
            ThreadJob::Scope scope(*job);
            try {
                std::any result = body(job->StopToken());
                if (takeOut() && !job->canceled()) job->SetResult(hasResult ? std::move(result) : std::any());
            } catch (const ThreadJob::Abort&) {
                takeOut();
            } catch (const std::exception& e) {
                // A cancelled job that stops with an error of its own stopped because it was asked to.
                if (job->canceled()) {
                    takeOut();
                } else {
                    Engine::Log::Error(std::string("Job Exception: ") + e.what());
                    if (takeOut() && !job->canceled()) job->SetError(e.what());
                }
            } catch (...) {
                Engine::Log::Error("Job Exception: unknown error");
                if (takeOut() && !job->canceled()) job->SetError("unknown error");
            }
        }
        body = nullptr;  // the job's own captures go before the thread reports it is done
        done->store(true);
    });
    auto job = std::make_shared<ThreadJob>(id, thread.get_id());
    table->jobs.emplace(id, job);
    runners_.push_back(Runner{std::move(thread), std::move(done)});
    return job;
}

void ThreadManager::ReapFinished() {
    for (auto it = runners_.begin(); it != runners_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = runners_.erase(it);
        } else {
            ++it;
        }
    }
}

void ThreadManager::CancelAll() {
    if (torndown_) return;
    torndown_ = true;
    {
        // The one place that holds two locks: the table, then each job's mutex inside Cancel.
        std::lock_guard<std::mutex> lock(mThreadJobs->lock);
        for (auto& [id, job] : mThreadJobs->jobs) job->Cancel();
    }
    // Joined only after the table lock is released: a job still running can report (and find
    // itself cancelled) instead of waiting for a lock we hold.
    for (auto& r : runners_) r.thread.join();
    runners_.clear();
}

}  // namespace HostFramework

namespace HostFramework {

// Reached through LuaHelper.GetThreadManager; none of its operations is the scripts'.
static Lua::Registration reg([] { Lua::Class<ThreadManager>("HostFramework.ThreadManager").Base<Manager>(); });

}  // namespace HostFramework
