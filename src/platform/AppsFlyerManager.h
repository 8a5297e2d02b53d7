#pragma once
// Attribution: starts the SDK on its first frame, sends events and the purchase event, and logs
// the SDK's conversion callbacks.
#include <optional>
#include <string>

#include "app/Singleton.h"
#include "platform/EventParamText.h"
#include "sdk/AppsFlyer.h"

namespace HostFramework {

class AppsFlyerManager : public Singleton<AppsFlyerManager>, public Sdk::IAppsFlyerConversion {
    ENGINE_TYPE_NAME("HostFramework.AppsFlyerManager")
public:
    // Makes the singleton exist; its first frame starts the SDK.
    static void Init();

    void Start() override;
    void OnDestroy() override;

    void LogCustomEvent(const std::string& eventName);
    // Bad parameter texts throw; nothing is sent then. The log shows the values by length.
    void LogCustomEventWithParams(const std::string& eventName, const std::optional<std::string>& paramsJson);
    // The same for the host's own funnel stages, whose values are the system's fixed texts (stage
    // names and times): the log shows them as written.
    void LogFunnelEventWithParams(const std::string& eventName, const std::optional<std::string>& paramsJson);
    void TrackPurchase(const std::string& productId, float price);
    std::string GetAppsflyerUId();
    void SetCustomerUserId(const std::string& customerUserID);

    void onConversionDataSuccess(const std::string& conversionData) override;
    void onConversionDataFail(const std::string& error) override;
    void onAppOpenAttribution(const std::string& attributionData) override;
    void onAppOpenAttributionFailure(const std::string& error) override;

private:
    void SendWithParams(const std::string& eventName, const std::optional<std::string>& paramsJson,
                        EventParamText::Shown shown);
};

}  // namespace HostFramework
