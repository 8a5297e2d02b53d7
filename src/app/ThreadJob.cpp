#include "app/ThreadJob.h"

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
    result_ = std::move(result);
    finished_ = true;
}

void ThreadJob::SetError(std::string error) {
    std::lock_guard<std::mutex> lock(mLock);
    error_ = std::move(error);
    finished_ = true;
}

void ThreadJob::Cancel() {
    std::lock_guard<std::mutex> lock(mLock);
    finished_ = true;
    canceled_ = true;
}

std::any ThreadJob::Current() const {
    std::lock_guard<std::mutex> lock(mLock);
    return result_;
}

void ThreadJob::Reset() {
    std::lock_guard<std::mutex> lock(mLock);
    result_.reset();
    finished_ = false;
}

bool ThreadJob::AbortRequested() { return t_current && t_current->canceled(); }

void ThreadJob::ThrowIfAborted() {
    if (AbortRequested()) throw Abort();
}

ThreadJob::Scope::Scope(ThreadJob& job) : previous_(t_current) { t_current = &job; }

ThreadJob::Scope::~Scope() { t_current = previous_; }

}  // namespace HostFramework
