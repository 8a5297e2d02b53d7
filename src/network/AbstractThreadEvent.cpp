#include "network/AbstractThreadEvent.h"

#include "app/Loom.h"
#include "engine/core/Log.h"
#include "network/NetworkManager.h"

namespace HostFramework {

std::string AbstractThreadEvent::formatJson(int32_t errorCode, const std::string& response,
                                            const std::string& errorMessage) {
    return NetworkManager::formatJson(errorCode, response, errorMessage);
}

void AbstractThreadEvent::Deliver(std::function<void()> action) { Loom::QueueOnMainThread(std::move(action)); }

// exchange sets the flag and returns its old value in one step, so one contender wins.
AbstractThreadEvent::Running::Running(AbstractThreadEvent& event)
    : event_(event), owns_(!event.running_.exchange(true)) {
    if (!owns_) Engine::Log::Warning(event.Key + " event is already running; second run refused");
}

AbstractThreadEvent::Running::~Running() {
    // A refused guard leaves the flag to its owner.
    if (owns_) event_.running_.store(false);
}

}  // namespace HostFramework
