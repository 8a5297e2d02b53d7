#pragma once
// The dispatcher of the sign-in channels ("GoogleSignIn", "HuaWeiSignIn", "FacebookSignIn"), and
// the providers behind it. Main thread only.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "lua/HostClass.h"
#include "platform/ISignInManager.h"

namespace HostFramework {

class SignInManager {
public:
    static inline std::map<std::string, std::shared_ptr<ISignInManager>> managers;

    static bool hasSignInAbility(const std::string& channel);
    static void Login(const std::string& channel);
    static bool IsLogging(const std::string& channel);
    static void Logout(const std::string& channel);
    static bool hasLogin(const std::string& channel);
    static int32_t LoginResultState(const std::string& channel);
    static void GetUserIDAndToken(const std::string& channel, std::optional<std::string>& userID,
                                  std::optional<std::string>& token);
    static void GetProfile(const std::string& channel, std::optional<std::string>& name,
                           std::optional<std::string>& gender, std::optional<std::string>& email);

private:
    static ISignInManager* Find(const std::string& channel);
};

// Google sign-in through the Java class com.zarvo.GPlusHelper; answers come through the bridge.
class GoogleSignInManager : public SignInProviderBase {
public:
    static void Register();
    void Init() override;
    void Login() override;
    void Logout() override;
    bool hasLogin() override;
    void LogoutCallBack();
    void OnAnswer(const std::string& jsonStr);
};

// Huawei sign-in: the Java side signs in on its own and reports through the bridge.
class HuaWeiSignInManager : public SignInProviderBase {
public:
    static void Register();
    void Init() override;
    void Login() override { isLogging = false; }
    void Logout() override {}
    bool hasLogin() override { return false; }
    void OnAnswer(const std::string& jsonStr);
};

// Facebook login through the social SDK.
class FacebookSignInManager : public SignInProviderBase {
public:
    static void Register();
    void Login() override;
    void Logout() override;
    bool hasLogin() override;
};

}  // namespace HostFramework

LUA_HOST_CLASS(HostFramework::SignInManager);
