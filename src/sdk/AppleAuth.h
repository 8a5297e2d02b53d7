#pragma once
// The Sign in with Apple plugin: a manager object that the game pumps once per frame; callbacks of a
// sign-in run only inside that pump.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/SimConfig.h"

namespace Sdk {

struct AppleCredential {
    std::string user;
    std::vector<unsigned char> identityToken;  // UTF-8 bytes
    std::string email;
    std::string fullName;
};

struct AppleError {
    std::string codeName;  // name of the authorisation error code ("Canceled", "Failed", ...)
    std::string text;
};

enum class AppleLoginOptions { None = 0, IncludeEmail = 1, IncludeFullName = 2, IncludeEmailAndFullName = 3 };

// Reads the plugin's answers into credentials and errors.
class ApplePayloadReader {
public:
    AppleCredential ReadCredential(const SimConfig::Apple& sim) const;
    AppleError ReadError(const SimConfig::Apple& sim) const;
};

class IAppleAuthManager {
public:
    virtual ~IAppleAuthManager() = default;
    virtual void Update() = 0;
    virtual void LoginWithAppleId(AppleLoginOptions options, std::function<void(const AppleCredential&)> onSuccess,
                                  std::function<void(const AppleError&)> onError) = 0;
};

class IAppleAuth {
public:
    virtual ~IAppleAuth() = default;
    // Whether Sign in with Apple exists where the game runs ("iphone", "android", "editor", ...).
    virtual bool IsCurrentPlatformSupported(std::string_view platform) const = 0;
    virtual std::unique_ptr<IAppleAuthManager> CreateManager(std::shared_ptr<ApplePayloadReader> reader) = 0;
};

class AppleAuthSim : public IAppleAuth {
public:
    explicit AppleAuthSim(SimConfig::Apple config) : config_(std::move(config)) {}
    bool IsCurrentPlatformSupported(std::string_view platform) const override;
    std::unique_ptr<IAppleAuthManager> CreateManager(std::shared_ptr<ApplePayloadReader> reader) override;

    int managersCreated() const { return created_; }
    int pumps() const { return *pumps_; }

private:
    SimConfig::Apple config_;
    int created_ = 0;
    std::shared_ptr<int> pumps_ = std::make_shared<int>(0);
};

}  // namespace Sdk
