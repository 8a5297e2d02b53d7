#include "app/ThreadJob.h"

#include "app/ScriptValue.h"
#include "lua/Lua.h"

namespace HostFramework {

namespace {
thread_local ThreadJob* t_current = nullptr;
}

ThreadJob::ThreadJob(int32_t jobID, std::thread::id thread) : jobID_(jobID), thread_(thread) {}

bool ThreadJob::finished() const {
    std::lock_guard<std::mutex> lock(mLock);
    return finished_;
}

bool ThreadJob::canceled() const {
    std::lock_guard<std::mutex> lock(mLock);
    return canceled_;
}

std::optional<std::string> ThreadJob::error() const {
    std::lock_guard<std::mutex> lock(mLock);
    return error_;
}

void ThreadJob::SetResult(std::any result) {
    std::lock_guard<std::mutex> lock(mLock);
    // Stored under the same lock as the flag, so a poller that sees the job finished also finds
    // its result.
    result_ = std::move(result);
    finished_ = true;
}

void ThreadJob::SetError(std::string error) {
    std::lock_guard<std::mutex> lock(mLock);
    error_ = std::move(error);
    finished_ = true;
}

void ThreadJob::Cancel() {
    {
        std::lock_guard<std::mutex> lock(mLock);
        finished_ = true;
        canceled_ = true;
    }
    // Runs the stop callbacks of the work in progress (waking a blocked transfer) on this thread,
    // without the job's mutex held, so a callback can never wait on it.
    stop_.request_stop();
}

std::any ThreadJob::Current() const {
    std::lock_guard<std::mutex> lock(mLock);
    return result_;
}

void ThreadJob::Reset() {
    std::lock_guard<std::mutex> lock(mLock);
    // Only the result and the finished flag go back; error_ and canceled_ keep their values.
    result_.reset();
    finished_ = false;
}

// The stop token, not the cancelled mark: Cancel sets the mark first, so a body that saw only the
// mark could pass a stop check of the work below it that has not been told yet.
bool ThreadJob::AbortRequested() { return t_current && t_current->StopToken().stop_requested(); }

std::stop_token ThreadJob::CurrentStopToken() { return t_current ? t_current->StopToken() : std::stop_token(); }

void ThreadJob::ThrowIfAborted() {
    if (AbortRequested()) throw Abort();
}

// Remembering the outer job lets scopes nest on one thread. The pointer is raw, so the job must
// outlive the scope.
ThreadJob::Scope::Scope(ThreadJob& job) : previous_(t_current) { t_current = &job; }

ThreadJob::Scope::~Scope() { t_current = previous_; }

}  // namespace HostFramework

namespace HostFramework {

// A job that the scripts make has no thread of its own: they finish it themselves.
static Lua::Registration reg([] {
    Lua::Class<ThreadJob>("HostFramework.ThreadJob")
        .Factory([](int32_t jobID) { return Lua::Owned<ThreadJob>{std::make_shared<ThreadJob>(jobID, std::thread::id{})}; })
        .Factory([](int32_t jobID, Lua::Value thread) {
            if (!thread.IsNil()) throw Engine::ArgumentError("a script cannot hand a thread to a job");
            return Lua::Owned<ThreadJob>{std::make_shared<ThreadJob>(jobID, std::thread::id{})};
        })
        .Property("finished", [](ThreadJob& j) { return j.finished(); })
        .Property("canceled", [](ThreadJob& j) { return j.canceled(); })
        .Property("JobID", [](ThreadJob& j) { return j.JobID(); })
        .Property("error", [](ThreadJob& j) { return j.error(); })
        .Method("SetResult", [](ThreadJob& j, Lua::Value result) { j.SetResult(ScriptValue::FromScript(result)); })
        .Method("SetError", [](ThreadJob& j, std::string error) { j.SetError(std::move(error)); })
        .Method("Cancel", &ThreadJob::Cancel)
        .Method("MoveNext", &ThreadJob::MoveNext)
        .Property("Current", [](ThreadJob& j, lua_State* L) { return ScriptValue::ToScript(L, j.Current()); })
        .Method("Reset", &ThreadJob::Reset);
});

}  // namespace HostFramework
