/*
 * Simulates Sign in with Apple from configured answers. LoginWithAppleId only stores a closure and
 * a countdown; Update counts down and then runs the closure, which builds a credential or error
 * through the shared reader and calls the matching callback. The pump counter is shared between
 * AppleAuthSim and its managers, so it adds up over all of them.
 */
#include "sdk/AppleAuth.h"

namespace Sdk {

AppleCredential ApplePayloadReader::ReadCredential(const SimConfig::Apple& sim) const {
    AppleCredential c;
    c.user = sim.user;
    c.identityToken.assign(sim.identityToken.begin(), sim.identityToken.end());
    return c;
}

AppleError ApplePayloadReader::ReadError(const SimConfig::Apple& sim) const { return {sim.errorCode, sim.errorText}; }

namespace {

class ManagerSim : public IAppleAuthManager {
public:
    ManagerSim(SimConfig::Apple config, std::shared_ptr<ApplePayloadReader> reader, std::shared_ptr<int> pumps)
        : config_(std::move(config)), reader_(std::move(reader)), pumps_(std::move(pumps)) {}

    void Update() override {
        ++*pumps_;
        // The countdown moves only while a sign-in is pending. With pumps = 3, remaining_ goes 2,
        // 1, 0 and the third Update answers; with 0 it drops to -1 and the first Update answers.
        if (!pending_ || --remaining_ > 0) return;
        // Taken out before it runs, so a callback may start another sign-in without having it
        // cleared afterwards.
        auto run = std::move(pending_);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly for the
        // next test of pending_.
        pending_ = nullptr;
        run();
    }

    void LoginWithAppleId(AppleLoginOptions options, std::function<void(const AppleCredential&)> onSuccess,
                          std::function<void(const AppleError&)> onError) override {
        remaining_ = config_.pumps;
        pending_ = [this, options, onSuccess = std::move(onSuccess), onError = std::move(onError)] {
            if (config_.outcome == AppleOutcome::Success) {
                auto c = reader_->ReadCredential(config_);
                // The options are bit flags: IncludeEmailAndFullName is 3, so it passes both this
                // test (bit 1) and the next (bit 2).
                if ((static_cast<int>(options) & static_cast<int>(AppleLoginOptions::IncludeEmail)) != 0)
                    c.email = config_.user + "@example.invalid";
                if ((static_cast<int>(options) & static_cast<int>(AppleLoginOptions::IncludeFullName)) != 0)
                    c.fullName = "Sim Player";
                if (onSuccess) onSuccess(c);
            } else if (onError) {
                onError(reader_->ReadError(config_));
            }
        };
    }

private:
    SimConfig::Apple config_;
    std::shared_ptr<ApplePayloadReader> reader_;
    std::shared_ptr<int> pumps_;
    std::function<void()> pending_;
    int remaining_ = 0;
};

}  // namespace

bool AppleAuthSim::IsCurrentPlatformSupported(std::string_view platform) const {
    // A configured answer overrides the platform test in either direction.
    if (config_.supported) return *config_.supported;
    return platform == "iphone";
}

std::unique_ptr<IAppleAuthManager> AppleAuthSim::CreateManager(std::shared_ptr<ApplePayloadReader> reader) {
    ++created_;
    if (!reader) reader = std::make_shared<ApplePayloadReader>();
    return std::make_unique<ManagerSim>(config_, std::move(reader), pumps_);
}

}  // namespace Sdk
