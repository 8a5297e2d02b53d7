#pragma once
// Attribution: starts the SDK on its first frame, sends events and the purchase event, and logs
// the SDK's conversion callbacks.
#include <optional>
#include <string>

#include "app/Singleton.h"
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
    // Bad parameter texts throw; nothing is sent then.
    void LogCustomEventWithParams(const std::string& eventName, const std::optional<std::string>& paramsJson);
    void TrackPurchase(const std::string& productId, float price);
    std::string GetAppsflyerUId();
    void SetCustomerUserId(const std::string& customerUserID);

    void onConversionDataSuccess(const std::string& conversionData) override;
    void onConversionDataFail(const std::string& error) override;
    void onAppOpenAttribution(const std::string& attributionData) override;
    void onAppOpenAttributionFailure(const std::string& error) override;
};

}  // namespace HostFramework
