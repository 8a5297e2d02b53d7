#include "platform/AppsFlyerManager.h"
#include "engine/util/NumberText.h"

#include "lua/Lua.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "platform/EventParamText.h"
#include "platform/PlatformSettings.h"
#include "sdk/Services.h"

namespace HostFramework {

void AppsFlyerManager::Init() { GetInstance(); }

void AppsFlyerManager::Start() {
    auto& sdk = Sdk::Services::Get().appsFlyer();
    // Initialization comes before the start, so the key, the app id and the receiver are in place
    // when the SDK begins to work.
    sdk.InitSdk(PlatformSettings::AppsFlyerDevKey, PlatformSettings::AppsFlyerAppId, this);
    sdk.StartSdk();
}

// The service was given this pointer in Start; without the drop, a late conversion answer could
// call into a destroyed object.
void AppsFlyerManager::OnDestroy() { Sdk::Services::Get().appsFlyer().DropReceiver(this); }

void AppsFlyerManager::LogCustomEvent(const std::string& eventName) {
    Engine::Log::Info("AppsFlyerLog " + eventName);
    Sdk::Services::Get().appsFlyer().SendEvent(eventName, {});
}

void AppsFlyerManager::LogCustomEventWithParams(const std::string& eventName, const std::optional<std::string>& paramsJson) {
    SendWithParams(eventName, paramsJson, EventParamText::Shown::ByLength);
}

void AppsFlyerManager::LogFunnelEventWithParams(const std::string& eventName, const std::optional<std::string>& paramsJson) {
    SendWithParams(eventName, paramsJson, EventParamText::Shown::AsWritten);
}

void AppsFlyerManager::SendWithParams(const std::string& eventName, const std::optional<std::string>& paramsJson,
                                      EventParamText::Shown shown) {
    auto params = EventParamText::Parse(paramsJson);
    Engine::Log::Info("AppsFlyerLog " + eventName + ": " + EventParamText::Describe(params, shown));
    Sdk::Services::Get().appsFlyer().SendEvent(eventName, params);
}

void AppsFlyerManager::TrackPurchase(const std::string& productId, float price) {
    // Event parameters are texts, so the price is converted first. The currency is fixed to USD,
    // so the caller must pass a price in dollars. The product id serves as both content id and
    // content type.
    const std::string revenue = Engine::FloatText(price);
    Sdk::Services::Get().appsFlyer().SendEvent(
        "af_purchase",
        {{"af_content_id", productId}, {"af_content_type", productId}, {"af_revenue", revenue}, {"af_currency", "USD"}});
}

std::string AppsFlyerManager::GetAppsflyerUId() { return Sdk::Services::Get().appsFlyer().GetAppsFlyerId(); }

void AppsFlyerManager::SetCustomerUserId(const std::string& customerUserID) {
    Sdk::Services::Get().appsFlyer().SetCustomerUserId(customerUserID);
}

void AppsFlyerManager::onConversionDataSuccess(const std::string& conversionData) {
    // Only the size is logged, which keeps the attribution data itself out of the log; the failure
    // callbacks log their error text in full.
    Engine::Log::Info("AppsFlyerLog onConversionDataSuccess " + std::to_string(conversionData.size()) + " bytes");
}
void AppsFlyerManager::onConversionDataFail(const std::string& error) {
    Engine::Log::Info("AppsFlyerLog onConversionDataFail " + error);
}
void AppsFlyerManager::onAppOpenAttribution(const std::string& attributionData) {
    Engine::Log::Info("AppsFlyerLog onAppOpenAttribution " + std::to_string(attributionData.size()) + " bytes");
}
void AppsFlyerManager::onAppOpenAttributionFailure(const std::string& error) {
    Engine::Log::Info("AppsFlyerLog onAppOpenAttributionFailure " + error);
}

}  // namespace HostFramework

namespace HostFramework {

static Lua::Registration reg([] {
    using A = AppsFlyerManager;
    // The conversion callbacks are bound as ordinary methods, so a script can call them too; that
    // only adds a log line.
    Lua::Class<AppsFlyerManager>("HostFramework.AppsFlyerManager")
        .Base<Engine::Component>()
        .Static("GetInstance", &A::GetInstance)
        .StaticProperty("instance", &A::instance)
        .Static("Init", &A::Init)
        .Method("LogCustomEvent", &A::LogCustomEvent)
        .Method("LogCustomEventWithParams", &A::LogCustomEventWithParams)
        .Method("TrackPurchase", &A::TrackPurchase)
        .Method("GetAppsflyerUId", &A::GetAppsflyerUId)
        .Method("SetCustomerUserId", &A::SetCustomerUserId)
        .Method("onConversionDataSuccess", &A::onConversionDataSuccess)
        .Method("onConversionDataFail", &A::onConversionDataFail)
        .Method("onAppOpenAttribution", &A::onAppOpenAttribution)
        .Method("onAppOpenAttributionFailure", &A::onAppOpenAttributionFailure);
});

}  // namespace HostFramework
