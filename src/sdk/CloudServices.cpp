#include "sdk/CloudServices.h"

#include <stdexcept>

#include "engine/core/ThreadPool.h"

namespace Sdk {

void CloudServicesSim::InitializeAsync(std::string_view environment, std::function<void(bool)> completed) {
    if (config_.startError) throw std::runtime_error(*config_.startError);
    {
        std::lock_guard lock(mutex_);
        environment_ = environment;
    }
    // The result is copied into the task, which therefore does not touch this object.
    Engine::ThreadPool::Shared().Enqueue([ok = config_.succeeds, done = std::move(completed)] {
        if (done) done(ok);
    });
}

std::string CloudServicesSim::environment() const {
    std::lock_guard lock(mutex_);
    return environment_;
}

}  // namespace Sdk
