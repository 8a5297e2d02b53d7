#pragma once
// One sign-in channel behind the dispatcher.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "lua/HostClass.h"

namespace HostFramework {

class ISignInManager {
public:
    // Virtual, so that deleting a channel through the interface runs the derived destructor.
    virtual ~ISignInManager() = default;
    virtual void Init() = 0;
    virtual void Login() = 0;
    virtual bool IsLogging() = 0;
    virtual int32_t LoginResultState() = 0;
    virtual void Logout() = 0;
    virtual bool hasLogin() = 0;
    virtual void GetUserIDAndToken(std::optional<std::string>& userID, std::optional<std::string>& token) = 0;
    virtual void GetProfile(std::optional<std::string>& name, std::optional<std::string>& gender,
                            std::optional<std::string>& email) = 0;
};

// What the three providers keep: in memory only, never logged.
class SignInProviderBase : public ISignInManager, public std::enable_shared_from_this<SignInProviderBase> {
public:
    // Works only while a shared_ptr owns the object; otherwise shared_from_this throws
    // std::bad_weak_ptr.
    std::shared_ptr<SignInProviderBase> shared() { return shared_from_this(); }
    const std::string& TokenString() const { return tokenString; }
    void Init() override {}
    bool IsLogging() override { return isLogging; }
    int32_t LoginResultState() override { return loginState; }
    void GetUserIDAndToken(std::optional<std::string>& userID, std::optional<std::string>& token) override {
        // Both outputs always end up holding a value: before a sign-in they are empty texts, not
        // nullopt, so callers must test for emptiness.
        userID = UserID;
        token = tokenString;
    }
    void GetProfile(std::optional<std::string>& name, std::optional<std::string>& gender,
                    std::optional<std::string>& email) override {
        name = "";
        gender = "";
        email = "";
    }

    std::string tokenString;
    std::string UserID;
    bool isLogging = false;
    int32_t loginState = 0;
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::ISignInManager);
