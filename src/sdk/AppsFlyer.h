#pragma once
// The attribution service: started with a developer key and a store application id; events carry a
// text-to-text parameter set; conversion data comes back through a receiver.
#include <string>
#include <string_view>

#include "sdk/EventParams.h"
#include "sdk/EventRecord.h"
#include "sdk/FrameQueue.h"
#include "sdk/SimConfig.h"

namespace Sdk {

class IAppsFlyerConversion {
public:
    virtual ~IAppsFlyerConversion() = default;
    virtual void onConversionDataSuccess(const std::string& conversionData) = 0;
    virtual void onConversionDataFail(const std::string& error) = 0;
    virtual void onAppOpenAttribution(const std::string& attributionData) = 0;
    virtual void onAppOpenAttributionFailure(const std::string& error) = 0;
};

class IAppsFlyer {
public:
    virtual ~IAppsFlyer() = default;
    virtual void InitSdk(std::string_view devKey, std::string_view appId, IAppsFlyerConversion* receiver) = 0;
    virtual void StartSdk() = 0;
    // Forgets the receiver (it is going away).
    virtual void DropReceiver(IAppsFlyerConversion* receiver) = 0;
    virtual void SendEvent(std::string_view name, const EventParams& params) = 0;
    virtual std::string GetAppsFlyerId() const = 0;
    virtual void SetCustomerUserId(std::string_view id) = 0;
};

class AppsFlyerSim : public IAppsFlyer {
public:
    AppsFlyerSim(FrameQueue& frames, EventRecord& record, SimConfig::AppsFlyer config)
        : frames_(frames), record_(record), config_(std::move(config)) {}

    void InitSdk(std::string_view devKey, std::string_view appId, IAppsFlyerConversion* receiver) override;
    // Delivers the configured conversion data to the receiver some frames later.
    void StartSdk() override;
    void DropReceiver(IAppsFlyerConversion* receiver) override;
    void SendEvent(std::string_view name, const EventParams& params) override;
    std::string GetAppsFlyerId() const override { return config_.uid; }
    void SetCustomerUserId(std::string_view id) override { customerUserId_ = id; }

    bool started() const { return started_; }
    const std::string& devKey() const { return devKey_; }
    const std::string& appId() const { return appId_; }
    const std::string& customerUserId() const { return customerUserId_; }

private:
    FrameQueue& frames_;
    EventRecord& record_;
    SimConfig::AppsFlyer config_;
    IAppsFlyerConversion* receiver_ = nullptr;
    std::string devKey_, appId_, customerUserId_;
    bool started_ = false;
};

}  // namespace Sdk
