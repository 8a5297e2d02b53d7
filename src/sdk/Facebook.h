/*
 * Defines the social SDK's interface and a simulated version driven by configuration. Callers
 * start it with Init and learn from IsInitialized whether it came up; login delivers a
 * FacebookLoginResult to its callback. The simulation shares a frame queue for delayed answers and
 * an event record for what was logged.
 */
#pragma once
// The social SDK: initialisation with a completion callback, app events, purchases, and login with
// read permissions. Callbacks run later on the main thread.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/EventParams.h"
#include "sdk/EventRecord.h"
#include "sdk/FrameQueue.h"
#include "sdk/SimConfig.h"

namespace Sdk {

struct FacebookAccessToken {
    std::string userId;
    std::string tokenString;
};

// The simulation fills one part per outcome: the token on success, the flag on a cancel, the text
// on an error. Test accessToken for success, since the configured error text may be empty.
struct FacebookLoginResult {
    bool cancelled = false;
    std::string error;
    std::optional<FacebookAccessToken> accessToken;
};

class IFacebook {
public:
    virtual ~IFacebook() = default;
    virtual bool IsInitialized() const = 0;
    virtual void Init(std::function<void()> onInitComplete, std::function<void(bool isGameShown)> onHideGame) = 0;
    virtual void ActivateApp() = 0;
    // An empty valueToSum means the event carries no value to add up, which differs from 0.
    virtual void LogAppEvent(std::string_view name, std::optional<float> valueToSum, const EventParams& params) = 0;
    virtual void LogPurchase(float amount, std::string_view currency, const EventParams& params) = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const FacebookLoginResult&)> done) = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void LogOut() = 0;
};

class FacebookSim : public IFacebook {
public:
    FacebookSim(FrameQueue& frames, EventRecord& record, SimConfig::Facebook config)
        : frames_(frames), record_(record), config_(std::move(config)) {}

    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) override;
    void ActivateApp() override;
    void LogAppEvent(std::string_view name, std::optional<float> valueToSum, const EventParams& params) override;
    // Recorded as the event "purchase" with the amount and currency first, then the parameters.
    void LogPurchase(float amount, std::string_view currency, const EventParams& params) override;
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const FacebookLoginResult&)> done) override;
    bool IsLoggedIn() const override { return loggedIn_; }
    // Takes effect at once, without passing through the frame queue as login does.
    void LogOut() override { loggedIn_ = false; }

    // Holds the latest login request's permissions only; each request replaces the list.
    const std::vector<std::string>& lastPermissions() const { return permissions_; }
    int logins() const { return logins_; }

private:
    // The queue and the record are borrowed and must outlive this object. Queued callbacks also
    // hold a pointer to it, so it must still exist when they run.
    FrameQueue& frames_;
    EventRecord& record_;
    // Held by value, so later changes to the caller's configuration do not reach this object.
    SimConfig::Facebook config_;
    bool initialized_ = false;
    bool loggedIn_ = false;
    int logins_ = 0;
    std::vector<std::string> permissions_;
};

}  // namespace Sdk
