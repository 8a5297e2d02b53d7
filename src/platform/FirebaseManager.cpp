#include "platform/FirebaseManager.h"

#include "lua/Lua.h"

#include <atomic>

#include "engine/core/Log.h"
#include "platform/EventParamText.h"
#include "platform/TrackConst.h"
#include "sdk/Services.h"

namespace HostFramework {

namespace {
// Small stable thread numbers for the log, as a managed runtime would show them.
int ThreadNumber() {
    // A thread draws its number on its first call and keeps it: the first thread to ask gets 1,
    // the next 2. The counter is atomic because two threads may ask at the same moment.
    static std::atomic<int> next{1};
    thread_local int number = next++;
    return number;
}
}  // namespace

void FirebaseManager::Init() {
    // The flag is set only on success, so calling Init again after a failed check repeats it.
    if (firebaseInitialized) return;
    // The check is asynchronous and may answer after this component is gone, hence the test in the
    // callback.
    Engine::Ref<FirebaseManager> self(this);
    Sdk::Services::Get().firebase().CheckAndFixDependenciesAsync([self](Sdk::DependencyStatus status) {
        if (self) self->OnDependencies(status);
    });
}

void FirebaseManager::OnDependencies(Sdk::DependencyStatus status) {
    dependencyStatus = status;
    Engine::Log::Info(std::string("firebaseInitialized callback status: ") + Sdk::DependencyStatusName(status));
    if (status == Sdk::DependencyStatus::Available) {
        Engine::Log::Info("Enabling data collection.");
        auto& firebase = Sdk::Services::Get().firebase();
        firebase.SetAnalyticsCollectionEnabled(true);
        firebase.CreateDefaultApp();
        // Raised last, so the events it releases find collection enabled and the default app
        // created.
        firebaseInitialized = true;
    } else {
        Engine::Log::Error(std::string("Could not resolve all Firebase dependencies: ") + Sdk::DependencyStatusName(status));
    }
}

std::optional<std::string> FirebaseManager::GetTrackJsonStringParam(const std::optional<std::string>& paramkey,
                                                                    const std::optional<std::string>& paramValue) const {
    return EventParamText::Funnel(paramkey, paramValue, DeltaStartTime());
}

void FirebaseManager::LogHotfixEventWithCoroutine(const std::optional<std::string>& paramValue) {
    // The text is built before the wait: a stage logged 1200 ms after the restart keeps 1200 even
    // if the service is ready only at 3000.
    auto text = GetTrackJsonStringParam(TrackConst::CustomEventHotfixParamKey, paramValue);
    if (!text) return;
    StartRoutine(WaitAndLog(TrackConst::CustomEventHotfix, std::move(text)));
}

void FirebaseManager::LogCustomEventWithParamsUseCoroutine(const std::string& eventName,
                                                           const std::optional<std::string>& paramsJson) {
    StartRoutine(WaitAndLog(eventName, paramsJson));
}

// The parameters are taken by value because the routine suspends and outlives the caller's
// arguments; references would dangle.
Engine::Routine<> FirebaseManager::WaitAndLog(std::string eventName, std::optional<std::string> paramsJson) {
    co_await Engine::Until([this] { return firebaseInitialized; });
    // The event goes out no earlier than the next frame, even if the flag was already set when the
    // routine began.
    co_await Engine::NextFrame();
    LogCustomEventWithParams(eventName, paramsJson);
}

void FirebaseManager::LogCustomEventWithParams(const std::string& eventName, const std::optional<std::string>& paramsJson) {
    Engine::Log::Info("firebase LogCustomEventWithParams call thread: " + std::to_string(ThreadNumber()));
    if (!firebaseInitialized) return;
    // Parsing happens only once the service is ready. On the waiting path a bad text therefore
    // throws inside the routine, not at the caller.
    Sdk::Services::Get().firebase().LogEvent(eventName, EventParamText::Parse(paramsJson));
}

void FirebaseManager::LogCustomEvent(const std::string& eventName) {
    if (!firebaseInitialized) return;
    Sdk::Services::Get().firebase().LogEvent(eventName, {});
}

void FirebaseManager::LogFirebaseSdkInitSuccessCallBack() {
    // Uses the direct path, so the event is lost if this is called before firebaseInitialized is
    // set.
    LogCustomEventWithParams(TrackConst::CustomEventHotfix,
                             GetTrackJsonStringParam(TrackConst::CustomEventHotfixParamKey,
                                                     TrackConst::CustomValueHotfixFirebaseInitSuccess));
}

}  // namespace HostFramework

namespace HostFramework {

static Lua::Registration reg([] {
    using F = FirebaseManager;
    Lua::Class<FirebaseManager>("HostFramework.FirebaseManager")
        .Base<Engine::Component>()
        .Static("GetInstance", &F::GetInstance)
        .StaticProperty("instance", &F::instance)
        .Method("Init", &F::Init)
        .Method("GetTrackJsonStringParam", &F::GetTrackJsonStringParam)
        .Method("LogHotfixEventWithCoroutine", &F::LogHotfixEventWithCoroutine)
        .Method("LogCustomEventWithParamsUseCoroutine", &F::LogCustomEventWithParamsUseCoroutine)
        .Method("LogCustomEventWithParams", &F::LogCustomEventWithParams)
        .Method("LogCustomEvent", &F::LogCustomEvent);
});

}  // namespace HostFramework
