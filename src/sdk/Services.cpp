#include "sdk/Services.h"

namespace Sdk {

Services& Services::Get() {
    static Services s;
    return s;
}

Services::Services() { Configure(SimConfig{}); }

void Services::Configure(const SimConfig& config) {
    // Comes first: java_->Configure below posts new answers, which a later clear would drop.
    frames_.Clear();
    record_.Flush();
    record_.Clear();
    config_ = config;
    record_.SetFile(config.analyticsFile);
    // Made once and then refilled, so references from java() and open JavaClass handles stay
    // valid.
    if (!java_) java_ = std::make_unique<JavaEnv>(frames_, messenger_);
    java_->Configure(config);
    firebase_ = std::make_unique<FirebaseSim>(frames_, record_, config.firebase);
    appsFlyer_ = std::make_unique<AppsFlyerSim>(frames_, record_, config.appsFlyer);
    facebook_ = std::make_unique<FacebookSim>(frames_, record_, config.facebook);
    cloud_ = std::make_unique<CloudServicesSim>(config.cloudServices);
    apple_ = std::make_unique<AppleAuthSim>(config.apple);
    store_ = std::make_unique<StoreSim>(frames_, config.store);
}

}  // namespace Sdk
