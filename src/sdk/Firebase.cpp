/*
 * Simulates the analytics service, answering the dependency check through the frame queue and
 * recording events while collection is on.
 */
#include "sdk/Firebase.h"

namespace Sdk {

void FirebaseSim::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    ++checks_;
    // The status is copied at the request, so the callback needs nothing from this object.
    frames_.Post(config_.frames, [done = std::move(done), status = config_.status] {
        if (done) done(status);
    });
}

void FirebaseSim::LogEvent(std::string_view name, const EventParams& params) {
    if (!collecting_) return;
    record_.Record("firebase", std::string(name), params);
}

}  // namespace Sdk
