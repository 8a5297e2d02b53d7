#pragma once
// The handle of one background job: polled by the main thread (a routine can wait on it), never
// pushed. Its state is guarded by its own mutex.
#include <any>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

#include "engine/core/Waitable.h"

namespace HostFramework {

class ThreadJob : public Engine::Waitable {
public:
    // Thrown by a job body that stops because its job was cancelled.
    struct Abort : std::runtime_error {
        Abort() : std::runtime_error("job aborted") {}
    };

    ThreadJob(int32_t jobID, std::thread::id thread);

    int32_t JobID() const { return jobID_; }
    std::thread::id thread() const { return thread_; }
    bool finished() const;
    bool canceled() const;
    std::optional<std::string> error() const;  // the failure's text, once the job failed

    void SetResult(std::any result);
    void SetError(std::string error);
    // Marks the job finished and cancelled and asks its thread to stop: the stop token handed to
    // the body (StopToken) is then stopped, so the blocking work it was passed to ends early.
    void Cancel();
    // Stopped once the job is cancelled; what a body passes down to its blocking work.
    std::stop_token StopToken() const { return stop_.get_token(); }

    // As an enumerator: go on while unfinished; the current value is the result.
    bool MoveNext() const { return !finished(); }
    std::any Current() const;
    void Reset();

    bool IsDone() const override { return finished(); }

    // For code running inside a job body: whether the calling thread's job was cancelled.
    static bool AbortRequested();
    static void ThrowIfAborted();
    // The stop token of the job whose body runs on the calling thread, for a body that is handed
    // no token of its own; outside a job body a token that never stops.
    static std::stop_token CurrentStopToken();

    // Binds the calling thread to this job while a body runs (job runners only).
    class Scope {
    public:
        explicit Scope(ThreadJob& job);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ThreadJob* previous_;
    };

private:
    mutable std::mutex mLock;
    int32_t jobID_;
    std::thread::id thread_;
    std::any result_;
    std::optional<std::string> error_;
    bool finished_ = false;
    bool canceled_ = false;
    std::stop_source stop_;  // thread-safe on its own: stopped outside mLock
};

}  // namespace HostFramework
