#pragma once
// The analytics service that may be used only after its dependency check has answered "available".
#include <functional>
#include <string_view>

#include "sdk/EventParams.h"
#include "sdk/EventRecord.h"
#include "sdk/FrameQueue.h"
#include "sdk/SimConfig.h"

namespace Sdk {

class IFirebaseAnalytics {
public:
    virtual ~IFirebaseAnalytics() = default;
    // Checks (and tries to fix) what the service needs; `done` runs later on the main thread.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void CreateDefaultApp() = 0;
    virtual void LogEvent(std::string_view name, const EventParams& params) = 0;
};

class FirebaseSim : public IFirebaseAnalytics {
public:
    FirebaseSim(FrameQueue& frames, EventRecord& record, SimConfig::Firebase config)
        : frames_(frames), record_(record), config_(config) {}

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void SetAnalyticsCollectionEnabled(bool enabled) override { collecting_ = enabled; }
    void CreateDefaultApp() override { appCreated_ = true; }
    // Recorded only while collection is on, as the real service drops them otherwise.
    void LogEvent(std::string_view name, const EventParams& params) override;

    bool collecting() const { return collecting_; }
    bool appCreated() const { return appCreated_; }
    int checks() const { return checks_; }

private:
    FrameQueue& frames_;
    EventRecord& record_;
    SimConfig::Firebase config_;
    bool collecting_ = false;
    bool appCreated_ = false;
    int checks_ = 0;
};

}  // namespace Sdk
