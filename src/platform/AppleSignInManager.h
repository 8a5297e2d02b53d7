#pragma once
// Owns the Sign in with Apple plugin where the platform supports it and pumps it every frame, so
// its callbacks run on the main thread. Not a channel of the sign-in dispatcher.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/Base.h"
#include "sdk/AppleAuth.h"

namespace HostFramework {

class AppleSignInManager : public Manager {
    ENGINE_TYPE_NAME("HostFramework.AppleSignInManager")
public:
    static bool isAppleSinginAvaliable();

    void Start() override;
    void Update() override;

    void Login() { isInLogging = false; }
    // Throws Engine::NullReference where the plugin does not exist.
    void SignInWithApple();
    bool IsLogging() const { return isInLogging; }
    bool hasLogin() const { return false; }
    void Logout();
    void GetUserIDAndToken(std::optional<std::string>& userID, std::optional<std::string>& token) const;
    int32_t LoginResultState() const { return loginState; }
    void GetProfile(std::optional<std::string>& name, std::optional<std::string>& gender,
                    std::optional<std::string>& email) const;
    const std::string& TokenString() const { return tokenString; }

    bool isInLogging = false;
    bool isLoggin = false;
    int32_t loginState = 0;
    std::string tokenString;
    std::string UserID;

private:
    std::unique_ptr<Sdk::IAppleAuthManager> _appleAuthManager;
};

}  // namespace HostFramework
