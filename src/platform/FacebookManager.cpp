#include "platform/FacebookManager.h"

#include "lua/Lua.h"

#include "engine/core/Log.h"
#include "platform/EventParamText.h"
#include "sdk/Services.h"

namespace HostFramework {

namespace {
Sdk::IFacebook& Fb() { return Sdk::Services::Get().facebook(); }
const char* const kNotInitialized = "facebook has not been initialized.";
}  // namespace

void FacebookManager::init() { GetInstance(); }

void FacebookManager::Awake() {
    // An SDK that is already up must not be initialized a second time; it only needs the
    // activation event.
    if (Fb().IsInitialized()) {
        Engine::Log::Info("facebook: Already initialized, signal an app activation App Event");
        Fb().ActivateApp();
        return;
    }
    Engine::Log::Info("facebook: Initialize the Facebook SDK");
    // Only the second callback touches this object, so only it holds the reference and tests it.
    // The completion callback captures nothing and works without the component.
    Engine::Ref<FacebookManager> self(this);
    Fb().Init(
        [] {
            // Completion does not imply success, so the state is asked for again before
            // activating.
            if (Fb().IsInitialized())
                Fb().ActivateApp();
            else
                Engine::Log::Info("facebook: Failed to Initialize the Facebook SDK");
        },
        [self](bool isGameShown) {
            if (self) self->OnHideGame(isGameShown);
        });
}

void FacebookManager::OnHideGame(bool isGameShown) {
    // Only records the change; nothing is paused or resumed here.
    Engine::Log::Info(std::string("facebook OnHideGame isGameShown: ") + (isGameShown ? "True" : "False"));
}

void FacebookManager::LogPurchase(const std::string& paramsJson) {
    if (!Fb().IsInitialized()) {
        Engine::Log::Info(kNotInitialized);
        return;
    }
    Engine::Log::Info("facebook LogPurchase: " + std::to_string(paramsJson.size()) + " bytes");
    // An empty text ends quietly here, since ParsePurchase would throw on it.
    if (paramsJson.empty()) return;
    auto purchase = EventParamText::ParsePurchase(paramsJson);
    Fb().LogPurchase(purchase.price, purchase.currency, purchase.params);
}

void FacebookManager::LogCustomEvent(const std::string& eventName) {
    if (!Fb().IsInitialized()) {
        Engine::Log::Info(kNotInitialized);
        return;
    }
    Engine::Log::Info("facebook LogCustomEvent: " + eventName);
    // The second argument is the event's optional value to sum, which these events do not carry.
    Fb().LogAppEvent(eventName, std::nullopt, {});
}

void FacebookManager::LogCustomEventWithParams(const std::string& eventName, const std::optional<std::string>& paramsJson) {
    if (!Fb().IsInitialized()) {
        Engine::Log::Info(kNotInitialized);
        return;
    }
    // Parsed only after the readiness check, so a bad text throws when the SDK is up and is
    // dropped unread before that.
    auto params = EventParamText::Parse(paramsJson);
    Engine::Log::Info("facebook LogCustomEventWithParams: " + eventName + ": " + EventParamText::Describe(params));
    Fb().LogAppEvent(eventName, std::nullopt, params);
}

}  // namespace HostFramework

namespace HostFramework {

static Lua::Registration reg([] {
    using F = FacebookManager;
    Lua::Class<FacebookManager>("HostFramework.FacebookManager")
        .Base<Engine::Component>()
        .Static("GetInstance", &F::GetInstance)
        .StaticProperty("instance", &F::instance)
        .Static("init", &F::init)
        .Method("LogPurchase", &F::LogPurchase)
        .Method("LogCustomEvent", &F::LogCustomEvent)
        .Method("LogCustomEventWithParams", &F::LogCustomEventWithParams);
});

}  // namespace HostFramework
