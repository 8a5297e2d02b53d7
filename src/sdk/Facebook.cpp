#include "sdk/Facebook.h"
#include "engine/util/NumberText.h"

#include <cstdio>

namespace Sdk {

using Engine::FloatText;

void FacebookSim::Init(std::function<void()> onInitComplete, std::function<void(bool)> /*onHideGame*/) {
    frames_.Post(config_.initFrames, [this, done = std::move(onInitComplete)] {
        // The callback runs even when initialisation fails, so callers must ask IsInitialized for
        // the result.
        if (config_.initSucceeds) initialized_ = true;
        if (done) done();
    });
}

void FacebookSim::ActivateApp() { record_.Record("facebook", "activate_app", {}); }

void FacebookSim::LogAppEvent(std::string_view name, std::optional<float> valueToSum, const EventParams& params) {
    EventParams p;
    // An absent value adds no parameter, whereas a value of 0 is still recorded.
    if (valueToSum) p.emplace_back("valueToSum", FloatText(*valueToSum));
    p.insert(p.end(), params.begin(), params.end());
    record_.Record("facebook", std::string(name), std::move(p));
}

void FacebookSim::LogPurchase(float amount, std::string_view currency, const EventParams& params) {
    EventParams p{{"amount", FloatText(amount)}, {"currency", std::string(currency)}};
    p.insert(p.end(), params.begin(), params.end());
    record_.Record("facebook", "purchase", std::move(p));
}

void FacebookSim::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                           std::function<void(const FacebookLoginResult&)> done) {
    // The count and the permissions change at the request, before its outcome is known.
    ++logins_;
    permissions_ = permissions;
    frames_.Post(config_.loginFrames, [this, done = std::move(done)] {
        FacebookLoginResult r;
        switch (config_.login) {
            case FacebookLoginOutcome::Success:
                loggedIn_ = true;
                r.accessToken = FacebookAccessToken{config_.userId, config_.token};
                break;
            case FacebookLoginOutcome::Cancelled:
                // Cancelling leaves an earlier login in place, while an error below ends it.
                r.cancelled = true;
                break;
            case FacebookLoginOutcome::Error:
                loggedIn_ = false;
                r.error = config_.error;
                break;
        }
        if (done) done(r);
    });
}

}  // namespace Sdk
