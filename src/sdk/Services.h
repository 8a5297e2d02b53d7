#pragma once
// The process-wide set of stand-ins for the outside SDKs and the Java side, built from one sim
// configuration. The shell ticks it once per frame and routes its messages to named objects.
#include <memory>

#include "sdk/AppleAuth.h"
#include "sdk/AppsFlyer.h"
#include "sdk/CloudServices.h"
#include "sdk/EventRecord.h"
#include "sdk/Facebook.h"
#include "sdk/Firebase.h"
#include "sdk/FrameQueue.h"
#include "sdk/Java.h"
#include "sdk/SimConfig.h"
#include "sdk/Store.h"

namespace Sdk {

class Services {
public:
    static Services& Get();

    // Replaces every stand-in with a fresh one built from `config`; pending answers are dropped.
    void Configure(const SimConfig& config);
    const SimConfig& config() const { return config_; }

    // One frame: answers that have come due run now.
    void Tick() { frames_.Tick(); }

    FrameQueue& frames() { return frames_; }
    Messenger& messenger() { return messenger_; }
    EventRecord& record() { return record_; }
    JavaEnv& java() { return *java_; }
    IFirebaseAnalytics& firebase() { return *firebase_; }
    IAppsFlyer& appsFlyer() { return *appsFlyer_; }
    IFacebook& facebook() { return *facebook_; }
    ICloudServices& cloudServices() { return *cloud_; }
    IAppleAuth& appleAuth() { return *apple_; }
    IStore& store() { return *store_; }

    // The stand-ins as they are, for tests that look at what they were told (null once replaced).
    FirebaseSim* firebaseSim() { return dynamic_cast<FirebaseSim*>(firebase_.get()); }
    AppsFlyerSim* appsFlyerSim() { return dynamic_cast<AppsFlyerSim*>(appsFlyer_.get()); }
    FacebookSim* facebookSim() { return dynamic_cast<FacebookSim*>(facebook_.get()); }
    CloudServicesSim* cloudServicesSim() { return dynamic_cast<CloudServicesSim*>(cloud_.get()); }
    AppleAuthSim* appleAuthSim() { return dynamic_cast<AppleAuthSim*>(apple_.get()); }
    StoreSim* storeSim() { return dynamic_cast<StoreSim*>(store_.get()); }

    // Swap one service for another implementation (tests).
    void SetFirebase(std::unique_ptr<IFirebaseAnalytics> s) { firebase_ = std::move(s); }
    void SetAppsFlyer(std::unique_ptr<IAppsFlyer> s) { appsFlyer_ = std::move(s); }
    void SetFacebook(std::unique_ptr<IFacebook> s) { facebook_ = std::move(s); }
    void SetCloudServices(std::unique_ptr<ICloudServices> s) { cloud_ = std::move(s); }
    void SetAppleAuth(std::unique_ptr<IAppleAuth> s) { apple_ = std::move(s); }
    void SetStore(std::unique_ptr<IStore> s) { store_ = std::move(s); }

private:
    Services();

    SimConfig config_;
    FrameQueue frames_;
    Messenger messenger_;
    EventRecord record_;
    std::unique_ptr<JavaEnv> java_;
    std::unique_ptr<IFirebaseAnalytics> firebase_;
    std::unique_ptr<IAppsFlyer> appsFlyer_;
    std::unique_ptr<IFacebook> facebook_;
    std::unique_ptr<ICloudServices> cloud_;
    std::unique_ptr<IAppleAuth> apple_;
    std::unique_ptr<IStore> store_;
};

}  // namespace Sdk
