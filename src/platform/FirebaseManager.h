#pragma once
// Analytics after the service's dependency check, and the boot funnel: a clock restarted at start
// and the event "hotfix" carrying each stage with the milliseconds since that restart.
#include <optional>
#include <string>

#include "app/Singleton.h"
#include "engine/core/Routine.h"
#include "platform/FunnelClock.h"
#include "sdk/SimConfig.h"

namespace HostFramework {

class FirebaseManager : public Singleton<FirebaseManager> {
    ENGINE_TYPE_NAME("HostFramework.FirebaseManager")
public:
    Sdk::DependencyStatus dependencyStatus = Sdk::DependencyStatus::UnavailableOther;
    bool firebaseInitialized = false;

    // Starts the dependency check unless the service is ready already.
    void Init();

    void ResetStartTime() { startTime.Reset(); }
    int32_t DeltaStartTime() const { return startTime.ElapsedMs(); }
    std::optional<std::string> GetTrackJsonStringParam(const std::optional<std::string>& paramkey,
                                                       const std::optional<std::string>& paramValue) const;

    // A funnel stage: its time is taken now, the event goes out once the service is ready.
    void LogHotfixEventWithCoroutine(const std::optional<std::string>& paramValue);
    void LogCustomEventWithParamsUseCoroutine(const std::string& eventName, const std::optional<std::string>& paramsJson);
    // Sent at once when the service is ready, dropped before. Bad parameter texts throw.
    void LogCustomEventWithParams(const std::string& eventName, const std::optional<std::string>& paramsJson);
    void LogCustomEvent(const std::string& eventName);
    void FirebaseDebugLog(const std::string&) {}
    void LogFirebaseSdkInitSuccessCallBack();

    FunnelClock startTime;

private:
    Engine::Routine<> WaitAndLog(std::string eventName, std::optional<std::string> paramsJson);
    void OnDependencies(Sdk::DependencyStatus status);
};

}  // namespace HostFramework
