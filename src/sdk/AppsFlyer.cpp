/*
 * Simulates the attribution service: events go to the shared record, and conversion data reaches
 * the receiver through the frame queue.
 */
#include "sdk/AppsFlyer.h"

namespace Sdk {

void AppsFlyerSim::InitSdk(std::string_view devKey, std::string_view appId, IAppsFlyerConversion* receiver) {
    devKey_ = devKey;
    appId_ = appId;
    receiver_ = receiver;
}

void AppsFlyerSim::StartSdk() {
    started_ = true;
    if (!config_.conversionData) return;
    frames_.Post(config_.frames, [this, data = *config_.conversionData] {
        // The receiver is looked up at delivery, so one dropped in the meantime is not called.
        if (receiver_) receiver_->onConversionDataSuccess(data);
    });
}

void AppsFlyerSim::DropReceiver(IAppsFlyerConversion* receiver) {
    // A stale receiver cannot remove its successor.
    if (receiver_ == receiver) receiver_ = nullptr;
}

void AppsFlyerSim::SendEvent(std::string_view name, const EventParams& params) {
    record_.Record("appsflyer", std::string(name), params);
}

}  // namespace Sdk
