#pragma once
// Runs background jobs, one new thread per job. The main thread polls each job's handle; a job
// only reports into its handle. The job table's mutex guards registration, reporting and teardown.
#include <any>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/Base.h"
#include "app/ThreadJob.h"

namespace HostFramework {

class ThreadManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.ThreadManager")
public:
    ThreadManager();
    ~ThreadManager() override;

    // Starts the job on a thread of its own and returns its handle at once. An action reports no
    // result; a function's return value becomes the result. A body that takes a std::stop_token is
    // handed its job's token (stopped by Cancel), to pass down to whatever blocks in it. Once the
    // manager is torn down no thread starts: the handle comes back cancelled.
    std::shared_ptr<ThreadJob> SetJob(std::function<void()> action);
    std::shared_ptr<ThreadJob> SetJob(std::function<std::any()> function);
    std::shared_ptr<ThreadJob> SetJob(std::function<void(std::stop_token)> action);
    std::shared_ptr<ThreadJob> SetJob(std::function<std::any(std::stop_token)> function);
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&> || std::is_invocable_v<F&, std::stop_token>>>
    std::shared_ptr<ThreadJob> SetJob(F f) {
        if constexpr (std::is_invocable_v<F&, std::stop_token>) {
            if constexpr (std::is_void_v<std::invoke_result_t<F&, std::stop_token>>)
                return SetJob(std::function<void(std::stop_token)>(std::move(f)));
            else
                return SetJob(std::function<std::any(std::stop_token)>(
                    [f = std::move(f)](std::stop_token stop) mutable -> std::any { return f(std::move(stop)); }));
        } else if constexpr (std::is_void_v<std::invoke_result_t<F&>>) {
            return SetJob(std::function<void()>(std::move(f)));
        } else {
            return SetJob(std::function<std::any()>([f = std::move(f)]() mutable -> std::any { return f(); }));
        }
    }

    int32_t NextThreadJobID();

    void OnDestroy() override;

private:
    struct Table {
        std::mutex lock;
        std::map<int32_t, std::shared_ptr<ThreadJob>> jobs;
    };
    struct Runner {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    std::shared_ptr<ThreadJob> Launch(std::function<std::any(std::stop_token)> body, bool hasResult);
    void CancelAll();
    void ReapFinished();

    int32_t mNextThreadJobID = 0;
    std::shared_ptr<Table> mThreadJobs;
    std::vector<Runner> runners_;  // main thread only
    bool torndown_ = false;
};

}  // namespace HostFramework
